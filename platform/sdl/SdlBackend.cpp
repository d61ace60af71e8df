/*
 * Runs the game's window: it creates the window and its OpenGL context, turns SDL events into
 * input, draws each frame and holds the frame rate. open() has to succeed before any frame call,
 * since those use the window, context and renderer it creates. pumpEvents() sends each event
 * through SdlInput::translate() and the forwarder set in open() to the input devices, and through
 * feedInterface() to the interface. endFrame() applies changed settings, draws, swaps, waits on
 * fences and paces against the start time that frameTime() recorded. A static initializer at the
 * end registers the factory that builds and opens the backend.
 */
#include "platform/sdl/SdlBackend.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/InterfaceLayer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ScreenCapture.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/UiDraw.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiSystem.h"

namespace hv {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Kept at file scope because the font atlas holds a pointer to this array and reads it when it is
// built, which is after open() has returned. A local vector would leave that pointer dangling.
ImVector<ImWchar> gGlyphRanges;

// Searches the same names that padButtonName() in SdlInput.cpp gives out. The two lists have to
// agree: a name absent here gives nullopt, and feed() then drops the event.
std::optional<GamepadButton> padButton(const std::string& n) {
  static const std::pair<const char*, GamepadButton> names[] = {
      {"buttonSouth", GamepadButton::South}, {"buttonEast", GamepadButton::East}, {"buttonWest", GamepadButton::West},
      {"buttonNorth", GamepadButton::North}, {"leftShoulder", GamepadButton::LeftShoulder},
      {"rightShoulder", GamepadButton::RightShoulder}, {"start", GamepadButton::Start}, {"select", GamepadButton::Select},
      {"leftStickPress", GamepadButton::LeftStickPress}, {"rightStickPress", GamepadButton::RightStickPress},
      {"dpad/up", GamepadButton::DpadUp}, {"dpad/down", GamepadButton::DpadDown}, {"dpad/left", GamepadButton::DpadLeft},
      {"dpad/right", GamepadButton::DpadRight}};
  for (auto& [name, b] : names)
    if (n == name) return b;
  return std::nullopt;
}

// Takes the names translate() assigns to mouse buttons; an unknown one gives nullopt and is
// dropped by feed().
std::optional<MouseButton> mouseButton(const std::string& n) {
  if (n == "left") return MouseButton::Left;
  if (n == "right") return MouseButton::Right;
  if (n == "middle") return MouseButton::Middle;
  if (n == "back") return MouseButton::Back;
  if (n == "forward") return MouseButton::Forward;
  return std::nullopt;
}

// The window's events written into the input devices, which the input system reads at the
// start of the next frame.
void feed(InputDevices& d, const SdlInputEvent& e) {
  using K = SdlInputEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp:
      // The repeat flag is not looked at, so a held key calls setKey() with true again at each
      // repeat.
      if (auto k = keyFromName(e.key)) d.setKey(*k, e.kind == K::KeyDown);
      break;
    case K::MouseMove:
      d.setMousePosition(e.position);
      // Motion is passed apart from the position because in relative mode the cursor stays put and
      // only the delta tells how far the mouse moved.
      d.addMouseDelta(e.delta);
      break;
    case K::MouseButtonDown:
    case K::MouseButtonUp:
      // The position goes in before the button, so a press counts at the place it happened even if
      // no motion event came first.
      d.setMousePosition(e.position);
      if (auto b = mouseButton(e.button)) d.setMouseButton(*b, e.kind == K::MouseButtonDown);
      break;
    case K::MouseWheel: d.addScroll(e.delta); break;
    case K::GamepadAdded: d.setGamepadConnected(e.gamepad, true); break;
    case K::GamepadRemoved: d.setGamepadConnected(e.gamepad, false); break;
    case K::GamepadButtonDown:
    case K::GamepadButtonUp:
      if (auto b = padButton(e.button)) d.setGamepadButton(e.gamepad, *b, e.kind == K::GamepadButtonDown);
      break;
    case K::GamepadStick: d.setGamepadStick(e.gamepad, e.stick == 0 ? GamepadStick::Left : GamepadStick::Right, e.value); break;
    case K::GamepadTrigger:
      d.setGamepadTrigger(e.gamepad, e.stick == 0 ? GamepadTrigger::Left : GamepadTrigger::Right, e.value.x);
      break;
    case K::TouchDown: d.setTouch(e.touchId, e.position, TouchPhase::Began); break;
    case K::TouchMove: d.setTouch(e.touchId, e.position, TouchPhase::Moved); break;
    case K::TouchUp: d.setTouch(e.touchId, e.position, TouchPhase::Ended); break;
    // Releases that happen while another window has the focus may not arrive here, so everything
    // held is let go now; otherwise a key could seem held after the player returns.
    case K::FocusLost: d.releaseAll(); break;
  }
}
}  // namespace

// Creates no window or context. That waits for open(), which can report a failure.
SdlBackend::SdlBackend(Engine& e, const BackendOptions& o) : engine_(e), options_(o) {
  ScreenCapture::removeLeftovers(options_.screenshotPath);
}

// Also runs after an open() that stopped midway, hence the checks on what exists. The hooks go
// first because their callbacks captured `this`. Fences, toolkit and renderer are freed while the
// context is still there, since deleting their GL objects needs it; then the context goes, then
// its window.
SdlBackend::~SdlBackend() {
  ScreenCapture::setReader({});
  setUiTextureResolver({});
  setInputForwarder({});
  for (GLsync f : fences_) glDeleteSync(f);
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  renderer_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool SdlBackend::open(std::string* error) {
#if defined(__GLIBC__)
  // A software OpenGL driver allocates and frees large vertex and bin buffers at every draw; by
  // default the C library hands such blocks back to the system on each free and the next draw
  // faults them in again, page by page, on the game's thread. Kept, they are reused.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // With these two settings, blocks under 32 MiB (32 << 20 bytes) come from the heap instead of
  // their own mappings, and up to 256 MiB may lie free at its top before memory is returned.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    *error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  // The attributes have to be set before the window is created, because its pixel format is chosen
  // from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Halvoreth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
  if (!window_) {
    *error = std::string("window: ") + SDL_GetError();
    // Nothing is undone here or on the later failures: what was created so far stays in the
    // members for the destructor to free.
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  // Epoxy reports major * 10 + minor, so 3.3 reads as 33 and 4.6 as 46. It asks the current
  // context, so this has to follow SDL_GL_MakeCurrent().
  if (epoxy_gl_version() < 33) {
    *error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version());
    return false;
  }
  Log::info("OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  renderer_ = std::make_unique<GlRenderer>(engine_);
  if (!renderer_->init(error)) return false;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // With no file names set, the toolkit keeps no layout or log file on disk.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The game decides whether the cursor shows (hidden while looking around), not the toolkit.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  if (std::filesystem::exists(kFontPath)) {
    ImFontGlyphRangesBuilder b;
    b.AddRanges(io.Fonts->GetGlyphRangesDefault());
    b.AddRanges(io.Fonts->GetGlyphRangesCyrillic());
    // Pairs of first and last code point, ended by 0: extended Latin, Greek and polytonic Greek,
    // punctuation, currency signs and arrows. A character outside all the added ranges has no
    // glyph in the atlas.
    static const ImWchar extra[] = {0x0100, 0x017F, 0x0370, 0x03FF, 0x1F00, 0x1FFF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};
    b.AddRanges(extra);
    gGlyphRanges.clear();
    b.BuildRanges(&gGlyphRanges);
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    io.Fonts->AddFontFromFileTTF(kFontPath, 32.0f, &cfg, gGlyphRanges.Data);
  } else {
    Log::warning("font {} missing; the interface uses the built-in font (Latin only)", kFontPath);
    io.Fonts->AddFontDefault();
  }
  ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // Set once both toolkit backends are up. pumpEvents() and the destructor go by this flag, so
  // neither touches a toolkit that was never started.
  imgui_ = true;
  setUiTextureResolver([this](const std::string& s) { return renderer_->texture(s); });

  // This size is in pixels and can exceed the requested window size on a high-density display. The
  // viewport, the camera and readBack() all work with it.
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  Camera::setScreenSize(width_, height_);
  // A capture draws a fresh frame and reads it before any swap, because the back buffer's contents
  // are undefined once it has been swapped.
  ScreenCapture::setReader([this] {
    drawFrame();
    return readBack();
  });
  // The input system is looked up again for each event, so no pointer to it is held and events are
  // dropped while there is none.
  setInputForwarder([this](const SdlInputEvent& ev) {
    if (auto* in = engine_.system<InputSystem>()) feed(in->devices(), ev);
  });
  if (auto* audio = engine_.system<AudioSystem>()) audio->setOutput(std::make_unique<SdlAudioOutput>());
  // The window was created in this mode, so the applied and the wanted value both start from it
  // and applySettings() leaves the mode alone. appliedVSync_ is still -1, so a count of 0 or more
  // does get set by that call.
  appliedFullScreen_ = options_.fullScreen;
  QualitySettings::of(engine_).fullScreen = options_.fullScreen;
  applySettings();

  // Shown until the interface toolkit installs its own list: proves the font's scripts.
  UiDrawCmd label;
  label.kind = UiDrawKind::Text;
  label.rect = {12, 8, 600, 28};
  label.color = {1, 1, 1, 0.8f};
  label.text = "Halvoreth · Халворет · Χάλβορεθ";
  label.fontSize = 20;
  testList_.cmds.push_back(label);

  lastCounter_ = SDL_GetPerformanceCounter();
  frameStart_ = lastCounter_;
  return true;
}

// Runs at the start of every endFrame(). Each wanted value is compared with the last one applied,
// so SDL is called only on a change.
void SdlBackend::applySettings() {
  QualitySettings& q = QualitySettings::of(engine_);
  if (q.vSyncCount() != appliedVSync_) {
    // An adaptive swap is tried first for "every refresh"; drivers without it take plain vsync.
    int n = q.vSyncCount();
    // If a count of 2 is refused, 1 is tried instead; a refused 0 or 1 is left at that.
    if (SDL_GL_SetSwapInterval(n) != 0 && n > 1) SDL_GL_SetSwapInterval(1);
    // The wanted count is stored even if the fallback was used. Storing 1 for a wanted 2 would
    // repeat the attempt every frame.
    appliedVSync_ = n;
  }
  if (q.fullScreen != appliedFullScreen_) {
    SDL_SetWindowFullscreen(window_, q.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    appliedFullScreen_ = q.fullScreen;
  }
}

// Empties SDL's queue. A quit event makes the result false, but the events queued behind it are
// still handled.
bool SdlBackend::pumpEvents() {
  SDL_Event e;
  bool keepGoing = true;
  while (SDL_PollEvent(&e)) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT) keepGoing = false;
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
      // The size is refreshed before the event is passed on, so events that follow are converted
      // with the new height and width.
      SDL_GL_GetDrawableSize(window_, &width_, &height_);
      Camera::setScreenSize(width_, height_);
    }
    input_.translate(e, width_, height_);
    feedInterface(e);
  }
  if (auto* ev = engine_.system<UiEventSystem>()) {
    // The cursor follows what the interface asks for: hidden and held while looking around.
    bool visible = ev->cursorVisible(), locked = ev->cursorLocked();
    // The members start as visible and unlocked, which is SDL's own starting state, so the first
    // call is made only when the interface wants something else.
    if (visible != cursorVisible_ || locked != cursorLocked_) {
      SdlInput::setCursorVisible(visible);
      SdlInput::setRelativeMouse(locked);
      cursorVisible_ = visible;
      cursorLocked_ = locked;
    }
  }
  return keepGoing;
}

// Keeps the pointer state with y growing downwards, unlike translate(), which flips it. Buttons
// and touches hold their current state, while typed text and backspaces add up from event to
// event.
void SdlBackend::feedInterface(const SDL_Event& e) {
  auto* ev = engine_.system<UiEventSystem>();
  if (!ev) return;
  UiPointerInput& p = ev->pointerInput();
  UiTextInput& t = ev->textInput();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL also turns touches into mouse events. They are skipped because the same touch arrives
      // as a finger event and would count twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      p.mousePresent = true;
      p.mousePosition = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      p.mousePresent = true;
      p.mousePosition = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      if (e.button.button == SDL_BUTTON_LEFT) p.mouseLeft = down;
      if (e.button.button == SDL_BUTTON_RIGHT) p.mouseRight = down;
      if (e.button.button == SDL_BUTTON_MIDDLE) p.mouseMiddle = down;
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) p.mousePresent = false;
      // A button released over another window may send no event here, so losing the focus lets go
      // of all three.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) p.mouseLeft = p.mouseRight = p.mouseMiddle = false;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL's finger ids are 64 bits wide. The mask keeps the low 30, so the int cannot be
      // negative and the remainder lies between 0 and kFirstDriverPointer - 1.
      int id = static_cast<int>(e.tfinger.fingerId & 0x3FFFFFFF) % UiEventSystem::kFirstDriverPointer;
      // Finger positions come as fractions of the window: x = 0.5 at a width of 1280 gives 640.
      Vec2 pos{e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
      auto it = std::find_if(p.touches.begin(), p.touches.end(), [&](const UiTouch& u) { return u.id == id; });
      if (e.type == SDL_FINGERUP) {
        if (it != p.touches.end()) p.touches.erase(it);
      } else if (it != p.touches.end()) {
        it->position = pos;
      } else {
        // A finger not yet listed is added, whether its first event is a press or a motion.
        p.touches.push_back({id, pos});
      }
      break;
    }
    // SDL sends typed text as UTF-8 with the keyboard layout already applied, and one event may
    // hold several bytes, so it is appended whole.
    case SDL_TEXTINPUT: t.typed += e.text.text; break;
    case SDL_KEYDOWN:
      // Key repeats arrive as further key-down events, so holding backspace keeps counting.
      if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) t.backspaces++;
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) t.submit = true;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) t.cancel = true;
      break;
    default: break;
  }
}

// For example, 20,000 ticks at 1,000,000 a second give 0.02 s. The zero checks also keep the
// division from a zero divisor and the engine from a step of no length.
double SdlBackend::frameSeconds(std::uint64_t elapsedTicks, std::uint64_t ticksPerSecond, bool firstFrame) {
  // The first frame has no frame before it to measure from (the scene was loading meanwhile).
  if (firstFrame || ticksPerSecond == 0 || elapsedTicks == 0) return kFirstFrameSeconds;
  // A long frame is handed on as long as it was: the engine cuts it to its longest step, so a
  // slow machine plays slower but never crawls.
  return static_cast<double>(elapsedTicks) / static_cast<double>(ticksPerSecond);
}

// One reading restarts both clocks: the next delta and the length pace() measures count from here.
// It is meant to be called once a frame, as a second call would return only the sliver of time
// since the first.
double SdlBackend::frameTime() {
  std::uint64_t now = SDL_GetPerformanceCounter();
  double dt = frameSeconds(now - lastCounter_, SDL_GetPerformanceFrequency(), !timedAFrame_);
  timedAFrame_ = true;
  lastCounter_ = now;
  frameStart_ = now;
  return dt;
}

// Draws the world first and the interface over it, and does not swap, so both endFrame() and a
// capture can use it.
void SdlBackend::drawFrame() {
  renderer_->render(width_, height_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // A list installed on purpose (test scenes) wins; otherwise the interface toolkit's.
  const UiDrawList* list = InterfaceLayer::current();
  if (!list)
    if (auto* ui = engine_.system<UiSystem>()) list = &ui->drawList();
  // testList_ is drawn only when there is neither an installed list nor a UiSystem.
  drawUi(list ? *list : testList_);
  ImGui::Render();
  glViewport(0, 0, width_, height_);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

Bitmap SdlBackend::readBack() const {
  Bitmap img{width_, height_, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
  // Selects the window's own framebuffer, whichever one drawing left bound for reading.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // OpenGL gives the bottom row first: the rows are swapped end for end in place, so a save's
  // thumbnail needs no second frame-sized buffer.
  std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> spare(row);
  // With 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays. With no rows, bottom starts
  // at -1 and the loop does not run.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = &img.pixels[static_cast<std::size_t>(top) * row];
    std::uint8_t* b = &img.pixels[static_cast<std::size_t>(bottom) * row];
    std::memcpy(spare.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, spare.data(), row);
  }
  return img;
}

void SdlBackend::endFrame() {
  applySettings();
  drawFrame();
  SDL_GL_SwapWindow(window_);
  // Never more than the allowed number of frames in flight ahead of the GPU.
  fences_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  // A setting of 0 or less acts as 1, so the fence just added is never waited on in the same
  // frame.
  auto allowed = static_cast<std::size_t>(std::max(1, QualitySettings::of(engine_).maxQueuedFrames()));
  while (fences_.size() > allowed) {
    // The flush bit makes sure the fence has been sent to the GPU, or the wait might not end
    // before its timeout. That is 1,000,000,000 ns, one second; after it the fence is dropped
    // either way and the game goes on.
    glClientWaitSync(fences_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    glDeleteSync(fences_.front());
    fences_.pop_front();
  }
  pace();
}

// Sleeps for most of the remaining time and spins through the rest, as SDL_Delay() may oversleep.
// At a target of 60 the goal is 16.67 ms: with 10 ms used, 6.67 are left, the delay is 5 ms, and
// the last 1.67 ms are spun. A target of 0 or less means no limit here.
void SdlBackend::pace() {
  int target = QualitySettings::of(engine_).targetFrameRate();
  if (target <= 0) return;
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  double goal = 1.0 / target;
  for (;;) {
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / freq;
    double left = goal - elapsed;
    if (left <= 0) break;
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
  }
}

// Has to run before the destructor, which removes the capture reader and the window it draws to.
void SdlBackend::shutdown() {
  if (!options_.screenshotPath.empty()) {
    if (ScreenCapture::captureToFile(options_.screenshotPath, 3)) Log::info("screenshot written to {}", options_.screenshotPath);
  }
}

namespace {
// The initializer runs when the program loads, so the factory is in place before main() looks for
// it; the constant exists only to make that happen.
const bool registered = [] {
  BackendRegistry::window() = [](Engine& e, const BackendOptions& o) -> std::unique_ptr<Backend> {
    auto b = std::make_unique<SdlBackend>(e, o);
    std::string error;
    // On failure `b` goes out of scope, and its destructor frees whatever open() had created. The
    // caller gets null.
    if (!b->open(&error)) {
      Log::error("window backend: {}", error);
      return nullptr;
    }
    return b;
  };
  return true;
}();
}  // namespace

}  // namespace hv
