#include "platform/ui/UiComponentKind.h"

#include <typeinfo>
#include <cstddef>
#include <cstdint>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace hv {

std::uint8_t UiComponentKind::of(const Component& c) {
  // A small table keyed by the type_info's address, a class per slot: a class whose slot
  // another holds is worked out again, and two copies of one class's type_info (from two
  // shared objects) are simply two classes here, so a slot never gives a wrong answer.
  struct Slot {
    const std::type_info* type = nullptr;
    std::uint8_t kind = 0;
  };
  constexpr std::size_t kSlots = 64;
  thread_local Slot slots[kSlots];
  const std::type_info* type = &typeid(c);
  Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots];
  if (slot.type == type) return slot.kind;
  std::uint8_t k = 0;
  if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
  if (dynamic_cast<const RectTransform*>(&c)) k |= kRectTransform;
  if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= kCanvasGroup;
  slot = {type, k};
  return k;
}

}  // namespace hv
