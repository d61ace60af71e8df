/*
 * Turns SDL events into neutral input events. translate() fills an SdlInputEvent from an SDL event
 * it knows, and emit() hands it to the object's own sink and then to the one shared forwarder.
 * Keys and buttons travel as names, positions count from the bottom left, and sticks and triggers
 * are scaled to unit ranges. Controllers are opened and closed on their device events, and a pad's
 * buttons and axes count only while it is listed in pads_.
 */
#include "platform/sdl/SdlInput.h"

#include <cmath>

namespace hv {

namespace {
// A static inside a function is built at first use, so the forwarder can be set or called from any
// file whatever the order of static initialization.
SdlInput::Sink& forwarder() {
  static SdlInput::Sink s;
  return s;
}

// Sint16 reaches from -32768 to 32767, so full negative deflection gives about -1.00003 and is cut
// to -1.
float axis(Sint16 v) {
  float f = static_cast<float>(v) / 32767.0f;
  return f < -1 ? -1 : (f > 1 ? 1 : f);
}

// SDL names the face buttons by their place on the pad, so A is the bottom one, south. The names
// have to match the table in SdlBackend.cpp's padButton(). Other buttons give an empty name, which
// translate() drops.
const char* padButtonName(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B: return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X: return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y: return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_START: return "start";
    case SDL_CONTROLLER_BUTTON_BACK: return "select";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpad/right";
    default: return "";
  }
}
}  // namespace

// Replaces the sink set before. An empty function turns forwarding off, as the backend does when
// it is destroyed.
void setInputForwarder(SdlInput::Sink s) { forwarder() = std::move(s); }

void forwardToInputDevices(const SdlInputEvent& e) {
  if (forwarder()) forwarder()(e);
}

// Closes the pads still connected; those unplugged earlier were closed and taken off the list by
// translate().
SdlInput::~SdlInput() {
  for (auto& p : pads_) SDL_GameControllerClose(p.controller);
}

void SdlInput::setCursorVisible(bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }
void SdlInput::setRelativeMouse(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

// Works from scancodes, which stand for a key's place and not its letter, so "w" is the same
// physical key on every layout. Letters follow one another in SDL's table: SDL_SCANCODE_A + 22
// gives 'w'. Keys without a name give an empty string.
std::string SdlInput::keyName(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('a' + (sc - SDL_SCANCODE_A)));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
  // SDL puts 0 after 9, so it falls outside the run from 1 to 9 and needs its own line.
  if (sc == SDL_SCANCODE_0) return "0";
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return "f" + std::to_string(1 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_SPACE: return "space";
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return "enter";
    case SDL_SCANCODE_ESCAPE: return "escape";
    case SDL_SCANCODE_TAB: return "tab";
    case SDL_SCANCODE_BACKSPACE: return "backspace";
    case SDL_SCANCODE_DELETE: return "delete";
    case SDL_SCANCODE_INSERT: return "insert";
    case SDL_SCANCODE_HOME: return "home";
    case SDL_SCANCODE_END: return "end";
    case SDL_SCANCODE_PAGEUP: return "pageUp";
    case SDL_SCANCODE_PAGEDOWN: return "pageDown";
    case SDL_SCANCODE_LSHIFT: return "leftShift";
    case SDL_SCANCODE_RSHIFT: return "rightShift";
    case SDL_SCANCODE_LCTRL: return "leftCtrl";
    case SDL_SCANCODE_RCTRL: return "rightCtrl";
    case SDL_SCANCODE_LALT: return "leftAlt";
    case SDL_SCANCODE_RALT: return "rightAlt";
    case SDL_SCANCODE_UP: return "upArrow";
    case SDL_SCANCODE_DOWN: return "downArrow";
    case SDL_SCANCODE_LEFT: return "leftArrow";
    case SDL_SCANCODE_RIGHT: return "rightArrow";
    case SDL_SCANCODE_SLASH: return "slash";
    case SDL_SCANCODE_BACKSLASH: return "backslash";
    case SDL_SCANCODE_PERIOD: return "period";
    case SDL_SCANCODE_COMMA: return "comma";
    case SDL_SCANCODE_MINUS: return "minus";
    case SDL_SCANCODE_EQUALS: return "equals";
    case SDL_SCANCODE_SEMICOLON: return "semicolon";
    case SDL_SCANCODE_APOSTROPHE: return "quote";
    case SDL_SCANCODE_GRAVE: return "backquote";
    case SDL_SCANCODE_LEFTBRACKET: return "leftBracket";
    case SDL_SCANCODE_RIGHTBRACKET: return "rightBracket";
    default: return "";
  }
}

// The result is the pad's place in pads_, which events carry as `gamepad`; -1 means the pad is not
// open.
int SdlInput::padIndex(SDL_JoystickID id) const {
  for (std::size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id == id) return static_cast<int>(i);
  return -1;
}

void SdlInput::emit(const SdlInputEvent& e) {
  if (sink_) sink_(e);
  forwardToInputDevices(e);
}

void SdlInput::translate(const SDL_Event& e, int screenW, int screenH) {
  SdlInputEvent o;
  // SDL counts y down from the top: at a height of 720, y = 100 becomes 620.
  auto flipY = [&](float y) { return static_cast<float>(screenH) - y; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      o.kind = e.type == SDL_KEYDOWN ? SdlInputEvent::Kind::KeyDown : SdlInputEvent::Kind::KeyUp;
      o.key = keyName(e.key.keysym.scancode);
      o.repeat = e.key.repeat != 0;
      // Repeats are sent on with their flag set, for the receiver to sort out; only keys without a
      // name stop here.
      if (!o.key.empty()) emit(o);
      break;
    case SDL_MOUSEMOTION:
      o.kind = SdlInputEvent::Kind::MouseMove;
      o.position = {static_cast<float>(e.motion.x), flipY(static_cast<float>(e.motion.y))};
      // The y motion changes sign to match the flipped position, so moving the mouse up is
      // positive.
      o.delta = {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
      emit(o);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
      o.kind = e.type == SDL_MOUSEBUTTONDOWN ? SdlInputEvent::Kind::MouseButtonDown : SdlInputEvent::Kind::MouseButtonUp;
      // Indexed by SDL's button number, which starts at 1, so slot 0 is empty. Numbers from 6 up
      // get an empty name and are not sent.
      static const char* names[] = {"", "left", "middle", "right", "back", "forward"};
      o.button = e.button.button < 6 ? names[e.button.button] : "";
      o.position = {static_cast<float>(e.button.x), flipY(static_cast<float>(e.button.y))};
      if (!o.button.empty()) emit(o);
      break;
    }
    case SDL_MOUSEWHEEL:
      o.kind = SdlInputEvent::Kind::MouseWheel;
      o.delta = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
      // With reversed scrolling SDL hands over negated values and sets this flag; negating again
      // restores the wheel's physical direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) o.delta = o.delta * -1.0f;
      emit(o);
      break;
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) break;
      // In an added event `which` is a device index, while the later events carry the instance id,
      // so pads are stored under the id.
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (padIndex(id) >= 0) {
        // Opening a controller that is already open raises its reference count. This close
        // balances that, and the listed pad stays open.
        SDL_GameControllerClose(c);
        break;
      }
      pads_.push_back({id, c});
      o.kind = SdlInputEvent::Kind::GamepadAdded;
      o.gamepad = static_cast<int>(pads_.size()) - 1;
      emit(o);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      int i = padIndex(e.cdevice.which);
      if (i < 0) break;
      SDL_GameControllerClose(pads_[static_cast<std::size_t>(i)].controller);
      pads_.erase(pads_.begin() + i);
      o.kind = SdlInputEvent::Kind::GamepadRemoved;
      // The index is the one the pad had before it was erased, so the receiver can tell which pad
      // went.
      o.gamepad = i;
      emit(o);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int i = padIndex(e.cbutton.which);
      o.button = padButtonName(e.cbutton.button);
      if (i < 0 || o.button.empty()) break;
      o.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? SdlInputEvent::Kind::GamepadButtonDown : SdlInputEvent::Kind::GamepadButtonUp;
      o.gamepad = i;
      emit(o);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int i = padIndex(e.caxis.which);
      // sticks_ has room for eight pads, so axis motion from a ninth is dropped.
      if (i < 0 || i >= 8) break;
      o.gamepad = i;
      float v = axis(e.caxis.value);
      switch (e.caxis.axis) {
        // An SDL event reports one axis, so the other is kept in sticks_ and both are sent
        // together. After x = 0.5, a raw y of -32767 sends (0.5, 1), as SDL's y grows downwards
        // and is negated.
        case SDL_CONTROLLER_AXIS_LEFTX: sticks_[i][0].x = v; o.stick = 0; break;
        case SDL_CONTROLLER_AXIS_LEFTY: sticks_[i][0].y = -v; o.stick = 0; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: sticks_[i][1].x = v; o.stick = 1; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: sticks_[i][1].y = -v; o.stick = 1; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          o.kind = SdlInputEvent::Kind::GamepadTrigger;
          o.stick = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
          o.value = {v < 0 ? 0 : v, 0};
          emit(o);
          // Returns instead of breaking, because a break would go on to the stick event below the
          // switch.
          return;
        default: return;
      }
      o.kind = SdlInputEvent::Kind::GamepadStick;
      o.value = sticks_[i][o.stick];
      emit(o);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      o.kind = e.type == SDL_FINGERDOWN ? SdlInputEvent::Kind::TouchDown
               : e.type == SDL_FINGERUP ? SdlInputEvent::Kind::TouchUp
                                        : SdlInputEvent::Kind::TouchMove;
      o.touchId = static_cast<int>(e.tfinger.fingerId);
      // Finger positions are fractions of the window from its top: y = 0.25 at a height of 720
      // gives 540 from the bottom.
      o.position = {e.tfinger.x * static_cast<float>(screenW), (1.0f - e.tfinger.y) * static_cast<float>(screenH)};
      o.delta = {e.tfinger.dx * static_cast<float>(screenW), -e.tfinger.dy * static_cast<float>(screenH)};
      emit(o);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        o.kind = SdlInputEvent::Kind::FocusLost;
        emit(o);
      }
      break;
    default: break;
  }
}

}  // namespace hv
