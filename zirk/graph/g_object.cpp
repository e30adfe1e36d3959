#include "graph/g_object.h"

#include "geometry/drawstyle.h"
#include "graph/g_ref.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

// Slots are multiples of the grain; larger objects (a few value objects) go
// to the general heap.
constexpr std::size_t grain = 16;
constexpr std::size_t largestPooled = 512;
constexpr std::size_t classes = largestPooled / grain;
constexpr std::size_t chunkBytes = 32 * 1024;

struct FreeSlot
{
    FreeSlot* next;
};

// One pool for the whole program: objects of all documents share it, and a
// slot freed by one is taken by the next object of its size. Free slots and
// the unused rest of a chunk are poisoned for the address sanitizer, so a
// use of a deleted object is reported as it would be on the heap.
struct ObjectPool
{
    std::mutex lock;
    FreeSlot* freed[classes] = {};
    char* fresh[classes] = {};
    char* freshEnd[classes] = {};
    std::vector<char*> chunks; // never given back; keeps them reachable
};

ObjectPool& objectPool()
{
    // Never destroyed: objects of static lifetime may still be deleted.
    static ObjectPool* pool = new ObjectPool;
    return *pool;
}

std::size_t classOf(std::size_t size)
{
    return (size + grain - 1) / grain - 1;
}

} // namespace

void* G_object::operator new(std::size_t size)
{
    if (size == 0 || size > largestPooled)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    const std::size_t slot = (c + 1) * grain;
    ObjectPool& pool = objectPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    if (FreeSlot* f = pool.freed[c]) {
        ASAN_UNPOISON_MEMORY_REGION(f, sizeof(FreeSlot));
        pool.freed[c] = f->next;
        ASAN_UNPOISON_MEMORY_REGION(f, size);
        return f;
    }
    if (pool.fresh[c] == pool.freshEnd[c]) {
        pool.chunks.reserve(pool.chunks.size() + 1);
        char* chunk = static_cast<char*>(::operator new(chunkBytes));
        pool.chunks.push_back(chunk);
        ASAN_POISON_MEMORY_REGION(chunk, chunkBytes);
        pool.fresh[c] = chunk;
        pool.freshEnd[c] = chunk + chunkBytes / slot * slot;
    }
    char* p = pool.fresh[c];
    pool.fresh[c] += slot;
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    return p;
}

void G_object::operator delete(void* p, std::size_t size)
{
    if (!p)
        return;
    if (size == 0 || size > largestPooled) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = classOf(size);
    ObjectPool& pool = objectPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    auto* f = static_cast<FreeSlot*>(p);
    f->next = pool.freed[c];
    pool.freed[c] = f;
    ASAN_POISON_MEMORY_REGION(p, (c + 1) * grain);
}

void G_object::draw(QPainter& painter, const G_paintSettings& settings)
{
    if (const G_geometry* g = geometry())
        g->draw(painter, *ref->drawstyle, ref->selected, settings);
}

bool G_object::inRect(const QRect& r) const
{
    const G_geometry* g = geometry();
    return g && g->inRect(r);
}

G_point G_object::getNearestPoint(const G_point& p) const
{
    const G_geometry* g = geometry();
    return g ? g->getNearestPoint(p) : p;
}

void G_object::translate(const G_point& vector)
{
    if (G_geometry* g = geometry())
        g->translate(vector);
}

void G_object::save(QDataStream&) const
{
}

void G_object::load(QDataStream&)
{
}

void G_object::shiftAndScale(const G_point& shift, double factor)
{
    if (G_geometry* g = geometry()) {
        g->translate(shift);
        g->scale(G_point(0, 0), factor);
    }
}

const G_straight* G_object::getStraightRef() const
{
    return dynamic_cast<const G_straight*>(geometry());
}

const G_curve* G_object::getCurveRef() const
{
    return dynamic_cast<const G_curve*>(geometry());
}

const G_filled* G_object::getFilledRef() const
{
    return dynamic_cast<const G_filled*>(geometry());
}
