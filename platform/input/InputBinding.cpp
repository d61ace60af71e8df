/*
 * Turns the interaction and processor text of a binding into small values, and applies a processor
 * to a vector. Text goes through splitList, which cuts it at commas outside brackets, then
 * parseCall, which separates a name from its key=value parameters; the two parse functions match
 * the lowercased names to kinds and store the checked values. A failure returns nullopt and writes
 * a message if the caller passed a string for it. Empty text is no failure: it gives a default
 * interaction or an empty list.
 */
#include "platform/input/InputBinding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace hv {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

// "Name(a=1,b=2)" split into the name and its parameters; false when the brackets are broken.
struct Call {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
};

bool parseCall(std::string_view text, Call& out) {
  text = trim(text);
  auto open = text.find('(');
  if (open == std::string_view::npos) {
    out.name = lower(text);
    return !out.name.empty();
  }
  if (text.back() != ')') return false;
  out.name = lower(trim(text.substr(0, open)));
  // The last character is known to be ')', so this length cannot underflow: "Hold(duration=2)" has
  // 16 characters with the bracket at 4, and 16 - 4 - 2 = 10 covers "duration=2".
  std::string_view inner = text.substr(open + 1, text.size() - open - 2);
  while (!trim(inner).empty()) {
    auto comma = inner.find(',');
    std::string_view item = trim(inner.substr(0, comma));
    auto eq = item.find('=');
    // An entry without '=' fails the whole call, so "a=1,,b=2" is malformed, while a trailing
    // comma passes because only blank text is left for the loop.
    if (eq == std::string_view::npos) return false;
    out.params.emplace_back(lower(trim(item.substr(0, eq))), std::string(trim(item.substr(eq + 1))));
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return !out.name.empty();
}

// The entries of a comma-separated list, keeping commas inside brackets together.
std::vector<std::string_view> splitList(std::string_view text) {
  std::vector<std::string_view> r;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') depth++;
    if (text[i] == ')') depth--;
    // "Clamp(min=0,max=1),Invert" gives two entries, as the first comma is at depth 1. Blank
    // entries are dropped.
    if (text[i] == ',' && depth == 0) {
      if (!trim(text.substr(start, i - start)).empty()) r.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (!trim(text.substr(start)).empty()) r.push_back(trim(text.substr(start)));
  return r;
}

std::optional<float> number(const std::string& s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole string must be one finite number: "2s" stops before the end, and "inf" or "nan"
  // would parse but spoil later arithmetic.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<float> boolean(const std::string& s) {
  std::string l = lower(s);
  if (l == "true" || l == "1") return 1.0f;
  if (l == "false" || l == "0") return 0.0f;
  return std::nullopt;
}

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

std::optional<InputInteraction> InputInteraction::parse(std::string_view text, std::string* error) {
  InputInteraction r;
  auto items = splitList(text);
  // Only the first entry is parsed, so "Tap,foo" gives Tap with no error.
  if (items.empty()) return r;
  Call call;
  if (!parseCall(items.front(), call)) {
    setError(error, "malformed interaction '" + std::string(text) + "'");
    return std::nullopt;
  }
  if (call.name == "press") r.kind = Kind::Press;
  else if (call.name == "hold") r.kind = Kind::Hold;
  else if (call.name == "tap") r.kind = Kind::Tap;
  else {
    setError(error, "unknown interaction '" + call.name + "'");
    return std::nullopt;
  }
  // Each accepted key also tests its value. Text that is not a number leaves v empty and falls
  // through to the error, as does a press point of 0.
  for (auto& [key, value] : call.params) {
    auto v = number(value);
    if (key == "presspoint" && v && *v > 0) r.pressPoint = *v;
    else if (key == "duration" && v && *v >= 0) r.duration = *v;
    else if (key == "behavior" && v && *v == 0) continue;  // press only: the one behaviour we give
    else {
      setError(error, "interaction '" + call.name + "' has a bad parameter '" + key + "=" + value + "'");
      return std::nullopt;
    }
  }
  return r;
}

Vec2 InputProcessor::apply(Vec2 v) const {
  switch (kind) {
    case Kind::NormalizeVector2: return v.normalized();
    // Both switches start at 1, so an axis stays as it is only when turned off by name: with
    // invertY=false, (2, 3) becomes (-2, 3).
    case Kind::InvertVector2: return {x != 0 ? -v.x : v.x, y != 0 ? -v.y : v.y};
    case Kind::ScaleVector2: return {v.x * x, v.y * y};
    case Kind::Scale: return v * x;
    case Kind::Invert: return -v;
    // One-dimensional controls carry their value in x, so y passes through.
    case Kind::Clamp: return {clamp(v.x, min, max), v.y};
  }
  return v;
}

std::optional<std::vector<InputProcessor>> InputProcessor::parseList(std::string_view text, std::string* error) {
  std::vector<InputProcessor> r;
  // Entries keep the order of the text, which matters because scaling before a clamp differs from
  // scaling after it.
  for (auto item : splitList(text)) {
    Call call;
    if (!parseCall(item, call)) {
      setError(error, "malformed processor '" + std::string(item) + "'");
      return std::nullopt;
    }
    InputProcessor p;
    if (call.name == "normalizevector2") p.kind = Kind::NormalizeVector2;
    else if (call.name == "invertvector2") p.kind = Kind::InvertVector2;
    else if (call.name == "scalevector2") p.kind = Kind::ScaleVector2;
    else if (call.name == "scale") p.kind = Kind::Scale;
    else if (call.name == "invert") p.kind = Kind::Invert;
    else if (call.name == "clamp") p.kind = Kind::Clamp;
    else {
      setError(error, "unknown processor '" + call.name + "'");
      return std::nullopt;
    }
    for (auto& [key, value] : call.params) {
      std::optional<float> v = key == "invertx" || key == "inverty" ? boolean(value) : number(value);
      if (!v) {
        setError(error, "processor '" + call.name + "' has a bad parameter '" + key + "=" + value + "'");
        return std::nullopt;
      }
      // Several keys share a field because apply reads it according to the kind: "Scale(factor=2)"
      // stores 2 in x, and "InvertVector2(invertX=false)" stores 0 there.
      if (key == "x" || key == "factor" || key == "invertx") p.x = *v;
      else if (key == "y" || key == "inverty") p.y = *v;
      else if (key == "min") p.min = *v;
      else if (key == "max") p.max = *v;
    }
    r.push_back(p);
  }
  return r;
}

}  // namespace hv
