#include "document/Records.h"
#include "document/ListOps.h"

#include <cstdlib>
#include <mutex>
#include <new>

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
// together. Each record size has its own slots, carved from blocks that grow with the drawing;
// a freed slot is handed out again first. Blocks stay with the process (the next drawing reuses
// them), so nothing needs tearing down at exit.
//
// The cut runs on a thread of its own. Each thread keeps its own free slots and its own stretch
// of block, so making and freeing a record takes no lock, and a record may be freed on another
// thread than the one that made it. When a thread ends, its free slots and what is left of its
// stretch go to a shared store, which a thread takes from before it maps a new block.
// Under the address sanitizer every record comes from the heap, where a use after free is caught.
#if !defined(ORVANE_RECORDS_FROM_HEAP)
struct Slot {
    Slot* next;
};

struct Stretch {         // unused end of a block, kept at its own start
    Stretch* next;
    char* end;
};

struct ThreadSlots {
    Slot* freeSlots;
    Slot* lastSlot;      // the list's last slot while it is not empty
    char* next;
    char* end;
    bool registered;     // the thread's slots go to the shared store when it ends
    bool ended;          // past that point records go straight to the shared store
};

struct SharedSlots {
    std::mutex mutex;
    Slot* freeSlots = nullptr;
    Slot* lastSlot = nullptr;
    Stretch* stretches = nullptr;
    std::size_t blockBytes = std::size_t(64) << 10;
};

constexpr std::size_t kLargestBlock = std::size_t(1) << 20;

// Blocks double from 64 KB up to 1 MB. On Linux they are mapped with their pages present: one
// call instead of a page fault for every 4 KB the drawing fills.
char* MapBlock(std::size_t bytes)
{
#if defined(MAP_POPULATE)
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#else
    void* block = ::operator new(bytes);
#endif
    return static_cast<char*>(block);
}

template <class Record>
class RecordSlots {
public:
    static void* Take()
    {
        ThreadSlots& t = mine;
        if (Slot* s = t.freeSlots) {
            t.freeSlots = s->next;
            return s;
        }
        if (std::size_t(t.end - t.next) >= kSize) {
            void* p = t.next;
            t.next += kSize;
            return p;
        }
        return TakeSlow(t);
    }

    static void Give(void* p) noexcept
    {
        ThreadSlots& t = mine;
        if (!t.registered || t.ended)
            return GiveSlow(t, p);
        Push(t, static_cast<Slot*>(p));
    }

private:
    static constexpr std::size_t kSize = sizeof(Record);
    static_assert(kSize % alignof(Record) == 0 && alignof(Record) <= alignof(std::max_align_t) &&
                  kSize >= sizeof(Stretch) && kSize % alignof(Stretch) == 0);

    template <class List>
    static void Push(List& l, Slot* s) noexcept
    {
        if (!l.freeSlots)
            l.lastSlot = s;
        s->next = l.freeSlots;
        l.freeSlots = s;
    }

    // Never destroyed: records may still be freed by other objects' destructors at exit.
    static SharedSlots& Shared()
    {
        static SharedSlots* shared = new SharedSlots();
        return *shared;
    }

    struct Returner {
        ~Returner() { GiveBack(mine); }
    };

    static void Register(ThreadSlots& t)
    {
        static thread_local Returner returner;
        (void)returner;
        t.registered = true;
    }

    static void* TakeSlow(ThreadSlots& t)
    {
        SharedSlots& shared = Shared();
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (t.ended) {
            // Past the thread's end nothing is kept for it; a record from the heap joins the
            // slots when it is freed.
            if (Slot* s = shared.freeSlots) {
                shared.freeSlots = s->next;
                return s;
            }
            return ::operator new(kSize);
        }
        if (Slot* s = shared.freeSlots) {
            // The shared list is taken whole and handed out without the lock.
            t.freeSlots = s;
            t.lastSlot = shared.lastSlot;
            shared.freeSlots = shared.lastSlot = nullptr;
        } else if (Stretch* st = shared.stretches) {
            shared.stretches = st->next;
            t.next = reinterpret_cast<char*>(st);
            t.end = st->end;
        } else {
            const std::size_t bytes = shared.blockBytes;
            if (shared.blockBytes < kLargestBlock)
                shared.blockBytes *= 2;
            lock.unlock();
            t.next = MapBlock(bytes);   // the old stretch held less than one record
            t.end = t.next + bytes;
        }
        if (lock.owns_lock())
            lock.unlock();
        Register(t);
        return Take();
    }

    static void GiveSlow(ThreadSlots& t, void* p) noexcept
    {
        if (!t.ended) {
            Register(t);
            Push(t, static_cast<Slot*>(p));
            return;
        }
        SharedSlots& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        Push(shared, static_cast<Slot*>(p));
    }

    // The thread ends: its free slots and the rest of its stretch go to the shared store.
    static void GiveBack(ThreadSlots& t) noexcept
    {
        t.ended = true;
        SharedSlots& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (t.freeSlots) {
            t.lastSlot->next = shared.freeSlots;
            if (!shared.freeSlots)
                shared.lastSlot = t.lastSlot;
            shared.freeSlots = t.freeSlots;
            t.freeSlots = t.lastSlot = nullptr;
        }
        if (std::size_t(t.end - t.next) >= kSize) {
            Stretch* st = reinterpret_cast<Stretch*>(t.next);
            st->end = t.end;
            st->next = shared.stretches;
            shared.stretches = st;
        }
        t.next = t.end = nullptr;
    }

    static thread_local ThreadSlots mine;
};

template <class Record>
thread_local ThreadSlots RecordSlots<Record>::mine = {};
#endif

// A type built on a record (none is today) has another size and goes to the heap both ways.
template <class Record>
void* TakeRecord(std::size_t size)
{
#if !defined(ORVANE_RECORDS_FROM_HEAP)
    if (size == sizeof(Record))
        return RecordSlots<Record>::Take();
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
        return RecordSlots<Record>::Give(p);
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
