#include "platform/ui/UiComponentKind.h"

#include <typeinfo>
#include <cstddef>
#include <cstdint>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace hv {

namespace {

std::uint8_t workOut(const Component& c) {
  std::uint8_t k = 0;
  if (dynamic_cast<const Canvas*>(&c)) k |= UiComponentKind::kCanvas;
  if (dynamic_cast<const RectTransform*>(&c)) k |= UiComponentKind::kRectTransform;
  if (dynamic_cast<const Graphic*>(&c)) k |= UiComponentKind::kGraphic;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= UiComponentKind::kCanvasGroup;
  return k;
}

}  // namespace

std::uint8_t UiComponentKind::of(const Component& c) {
  // An open-addressed table keyed by the type_info's address, entries never removed. Two
  // copies of one class's type_info (from two shared objects) are simply two keys, each worked
  // out on its own, so an entry never gives a wrong answer. A game has far fewer component
  // classes than slots; should it ever fill, the rest are worked out on every call.
  struct Slot {
    const std::type_info* type = nullptr;
    std::uint8_t kind = 0;
  };
  constexpr std::size_t kSlots = 512;
  thread_local Slot slots[kSlots];
  const std::type_info* type = &typeid(c);
  std::size_t i = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 55);
  for (std::size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
    Slot& slot = slots[i];
    if (slot.type == type) return slot.kind;
    if (!slot.type) {
      slot = {type, workOut(c)};
      return slot.kind;
    }
  }
  return workOut(c);
}

}  // namespace hv
