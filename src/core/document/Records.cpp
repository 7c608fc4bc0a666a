#include "document/Records.h"
#include "document/ListOps.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_RECORDS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_RECORDS_FROM_HEAP 1
#endif
#endif

#if !defined(ORVANE_RECORDS_FROM_HEAP) && defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A drawing is tens of thousands of nodes, made while it is read or copied for a cut and freed
// together. Each record size has its own pool: slots are carved from blocks that grow with the
// drawing, and a freed slot is handed out again first. Blocks stay with the process (the next
// drawing reuses them), so a pool never gives memory back and never needs tearing down at exit.
// The cut runs on a thread of its own, so a short lock guards each pool. Under the address
// sanitizer every record comes from the heap, where a use after free is caught.
class RecordPool {
public:
    explicit RecordPool(std::size_t slotSize) : size(slotSize) {}

    void* Take()
    {
        Hold hold(busy);
        if (Slot* s = freeSlots) {
            freeSlots = s->next;
            return s;
        }
        if (std::size_t(end - next) < size)
            Grow();
        void* p = next;
        next += size;
        return p;
    }

    void Give(void* p) noexcept
    {
        Hold hold(busy);
        Slot* s = static_cast<Slot*>(p);
        s->next = freeSlots;
        freeSlots = s;
    }

private:
    struct Slot {
        Slot* next;
    };
    struct Hold {
        explicit Hold(std::atomic_flag& f) : flag(f)
        {
            while (flag.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Hold() { flag.clear(std::memory_order_release); }
        std::atomic_flag& flag;
    };

    // Blocks double from 64 KB up to 1 MB. On Linux they are mapped with their pages present:
    // one call instead of a page fault for every 4 KB the drawing fills.
    void Grow()
    {
        std::size_t bytes = blockBytes;
        if (blockBytes < kLargestBlock)
            blockBytes *= 2;
#if defined(MAP_POPULATE)
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
#else
        void* block = ::operator new(bytes);
#endif
        next = static_cast<char*>(block);
        end = next + bytes;
    }

    static constexpr std::size_t kLargestBlock = std::size_t(1) << 20;
    const std::size_t size;
    std::size_t blockBytes = std::size_t(64) << 10;
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Slot* freeSlots = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

template <class Record>
RecordPool& PoolOf()
{
    static_assert(sizeof(Record) % alignof(Record) == 0 && alignof(Record) <= alignof(std::max_align_t) &&
                  sizeof(Record) >= sizeof(void*));
    // Never destroyed: records may still be freed by other objects' destructors at exit.
    static RecordPool* pool = new RecordPool(sizeof(Record));
    return *pool;
}

// A type built on a record (none is today) has another size and goes to the heap both ways.
template <class Record>
void* TakeRecord(std::size_t size)
{
#if !defined(ORVANE_RECORDS_FROM_HEAP)
    if (size == sizeof(Record))
        return PoolOf<Record>().Take();
#endif
    return ::operator new(size);
}

template <class Record>
void GiveRecord(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
#if !defined(ORVANE_RECORDS_FROM_HEAP)
    if (size == sizeof(Record))
        return PoolOf<Record>().Give(p);
#endif
    ::operator delete(p);
}

} // namespace

void* PathNode::operator new(std::size_t size) { return TakeRecord<PathNode>(size); }
void PathNode::operator delete(void* p, std::size_t size) noexcept { GiveRecord<PathNode>(p, size); }
void* PathObject::operator new(std::size_t size) { return TakeRecord<PathObject>(size); }
void PathObject::operator delete(void* p, std::size_t size) noexcept { GiveRecord<PathObject>(p, size); }

PathObject* AllocPathObject()
{
    return new PathObject();   // value-initialised: zero-filled
}

PathNode* AllocPathNode()
{
    return new PathNode();
}

void FreePathObject(PathObject* o)
{
    if (!o) return;
    delete[] o->markBitmap;
    delete o;
}

uint8_t* EnsureMarkBitmap(PathObject* o)
{
    if (!o->markBitmap)
        o->markBitmap = new uint8_t[kMarkBitmapBytes]();
    return o->markBitmap;
}

namespace orvane {

PathNode* AppendRingNode(PathObject* obj, PathNode** firstNode, PathNode** currentNode)
{
    PathNode* n = AllocPathNode();
    PathNode* pred;
    if (!*firstNode) {
        *firstNode = n;
        if (obj) obj->firstNode = n;
        pred = n;
        n->prev = n;
    } else {
        pred = *currentNode;
        pred->next = n;
        n->prev = pred;
        (*firstNode)->prev = n;
    }
    *currentNode = n;
    n->owner = obj;
    return pred;
}

int UnlinkRingNode(PathNode* n)
{
    if (!n || !n->next)
        return 0;
    if (n->prev) n->prev->next = n->next;
    n->next->prev = n->prev;
    if (n->owner && n->owner->firstNode == n)
        n->owner->firstNode = (n->next == n) ? nullptr : n->next;
    n->next = n->prev = nullptr;
    return 1;
}

long CountRingNodes(const PathNode* n)
{
    if (!n) return 0;
    long c = 1;
    for (const PathNode* p = n->next; p && p != n; p = p->next)
        ++c;
    return c;
}

void FreeObjectNodes(PathObject* o)
{
    if (!o) return;
    PathNode* first = o->firstNode;
    PathNode* p = first;
    while (p) {
        PathNode* next = p->next;
        delete p;
        if (next == first) break;
        p = next;
    }
    o->firstNode = nullptr;
}

void FreeObjectChain(PathObject* first)
{
    PathObject* o = first;
    while (o) {
        PathObject* next = o->nextObject;
        FreeObjectNodes(o);
        FreePathObject(o);
        o = next;
    }
}

}
