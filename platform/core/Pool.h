#pragma once
// Where the object model keeps what the frame loop walks every frame: components, routine
// states and routine frames. Each kind gets blocks of a few sizes, carved one after another
// from large chunks, so things made one after another (a scene's components, the routines
// they start) lie side by side in memory and a pass over them reads memory in order instead
// of missing the cache once per object. Freed blocks are reused for the next of that size.
// Chunks are kept for the life of the process.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace hv::detail {

template <class Kind>
class BlockPool {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 512;  // larger blocks come from the ordinary heap

  static void* allocate(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    return ::operator new(bytes);  // the sanitizer sees every block on its own
#else
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    return instance().take(classOf(bytes));
#endif
  }
  static void deallocate(void* p, std::size_t bytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(p);
#else
    if (bytes == 0 || bytes > kLargest) {
      ::operator delete(p);
      return;
    }
    instance().give(p, classOf(bytes));
#endif
  }

 private:
  static constexpr std::size_t kClasses = kLargest / kGrain;
  static constexpr std::size_t kChunk = 64 * 1024;
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest chunk
    char* end = nullptr;
  };

  static std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }
  // Never destroyed: a block may be given back by the last handle to something, whenever
  // that goes, static destructors included.
  static BlockPool& instance() {
    static BlockPool* pool = new BlockPool;
    return *pool;
  }

  void* take(std::size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    SizeClass& c = classes_[k];
    if (FreeBlock* b = c.free) {
      c.free = b->next;
      return b;
    }
    const std::size_t size = (k + 1) * kGrain;
    if (c.next == nullptr || static_cast<std::size_t>(c.end - c.next) < size) {
      char* chunk = static_cast<char*>(::operator new(kChunk, std::align_val_t{kGrain}));
      chunks_.push_back(chunk);
      c.next = chunk;
      c.end = chunk + kChunk;
    }
    void* p = c.next;
    c.next += size;
    return p;
  }
  void give(void* p, std::size_t k) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = classes_[k].free;
    classes_[k].free = b;
  }

  std::mutex mutex_;
  SizeClass classes_[kClasses];
  std::vector<char*> chunks_;  // kept reachable for leak checkers
};

// An allocator over one pool, for std::allocate_shared.
template <class T, class Kind>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U, Kind>&) noexcept {}
  template <class U>
  struct rebind {
    using other = PoolAllocator<U, Kind>;
  };
  static constexpr bool pooled = alignof(T) <= BlockPool<Kind>::kGrain;
  T* allocate(std::size_t n) {
    if constexpr (pooled) return static_cast<T*>(BlockPool<Kind>::allocate(n * sizeof(T)));
    else return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if constexpr (pooled) BlockPool<Kind>::deallocate(p, n * sizeof(T));
    else ::operator delete(p, std::align_val_t{alignof(T)});
  }
  template <class U>
  bool operator==(const PoolAllocator<U, Kind>&) const noexcept { return true; }
};

struct ComponentBlocks {};
struct RoutineBlocks {};
struct RoutineFrameBlocks {};

}  // namespace hv::detail
