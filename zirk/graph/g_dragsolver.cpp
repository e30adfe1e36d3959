#include "graph/g_dragsolver.h"

#include "geometry/segment.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>
#include <vector>

G_matrix G_matrix::scale(double k)
{
    G_matrix r;
    r.m[0] = k;
    r.m[4] = k;
    return r;
}

G_matrix G_matrix::rotation(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    G_matrix r;
    r.m[0] = c;
    r.m[1] = -s;
    r.m[3] = s;
    r.m[4] = c;
    return r;
}

G_matrix G_matrix::translation(double tx, double ty)
{
    G_matrix r;
    r.m[2] = tx;
    r.m[5] = ty;
    return r;
}

G_matrix G_matrix::reflection(const G_point& d)
{
    G_matrix r;
    r.m[0] = d.x * d.x - d.y * d.y;
    r.m[1] = 2 * d.x * d.y;
    r.m[3] = r.m[1];
    r.m[4] = d.y * d.y - d.x * d.x;
    return r;
}

G_matrix G_matrix::operator*(const G_matrix& b) const
{
    const double* a = m;
    const double* q = b.m;
    G_matrix r;
    r.m[0] = a[0] * q[0] + a[1] * q[3];
    r.m[1] = a[0] * q[1] + a[1] * q[4];
    r.m[2] = a[0] * q[2] + a[1] * q[5] + a[2];
    r.m[3] = a[3] * q[0] + a[4] * q[3];
    r.m[4] = a[3] * q[1] + a[4] * q[4];
    r.m[5] = a[3] * q[2] + a[4] * q[5] + a[5];
    return r;
}

G_point G_matrix::apply(const G_point& v) const
{
    return G_point(m[0] * v.x + m[1] * v.y + m[2], m[3] * v.x + m[4] * v.y + m[5]);
}

bool G_matrix::hasZeroTranslation() const
{
    // Paths through a held object carry a translation of magnitude about 1;
    // anything this small is rounding of paths that cancel out.
    return std::fabs(m[2]) < 1e-9 && std::fabs(m[5]) < 1e-9;
}

double G_matrix::distance(const G_matrix& other) const
{
    double sum = 0;
    for (int i = 0; i < 6; ++i)
        sum += std::fabs(m[i] - other.m[i]);
    return std::isnan(sum) ? INFINITY : sum;
}

namespace {

constexpr double agreementTolerance = 1e-6;

bool isValueObject(const G_ref* r)
{
    return (r->type & G_TEXT) != 0;
}

// For every object, the links to other objects with the map from the owner's
// displacement to the target's. Links come in pairs and are removed in the
// reverse order of their addition, so each removal pops the last link of
// both ends.
class LinkGraph
{
public:
    struct Link
    {
        int target;
        G_matrix matrix;
    };
    using Pair = std::pair<int, int>;

    int node(G_ref* r)
    {
        auto it = ids.constFind(r);
        if (it != ids.constEnd())
            return *it;
        const int id = int(refs.size());
        ids.insert(r, id);
        refs.push_back(r);
        links.emplace_back();
        return id;
    }

    // Links a and b (a to b with ab, b to a with ba). With check, an existing
    // path from a to b must carry the same map within the tolerance, else
    // nothing is added and the answer is false. A self link adds nothing.
    bool add(int a, int b, const G_matrix& ab, const G_matrix& ba, bool check, std::vector<Pair>* log)
    {
        if (a == b)
            return true;
        if (check) {
            G_matrix existing;
            if (implied(a, b, existing) && !(existing.distance(ab) <= agreementTolerance))
                return false;
        }
        links[std::size_t(a)].push_back({b, ab});
        links[std::size_t(b)].push_back({a, ba});
        if (log)
            log->push_back({a, b});
        return true;
    }

    void removeLast(const Pair& p)
    {
        links[std::size_t(p.first)].pop_back();
        links[std::size_t(p.second)].pop_back();
    }

    void removeAll(std::vector<Pair>& log)
    {
        while (!log.empty()) {
            removeLast(log.back());
            log.pop_back();
        }
    }

    // The map the graph implies from a to b along any path (the graph is kept
    // free of disagreeing paths, so the first one found will do).
    bool implied(int a, int b, G_matrix& out)
    {
        reach(a, b);
        if (stamp[std::size_t(b)] != round)
            return false;
        out = matrices[std::size_t(b)];
        return true;
    }

    // Breadth first from `from`, composing the maps; stops early once `stop`
    // is reached. Reached nodes carry this round's stamp.
    void reach(int from, int stop = -1)
    {
        const std::size_t n = refs.size();
        if (stamp.size() < n) {
            stamp.resize(n, 0);
            matrices.resize(n);
        }
        ++round;
        queue.clear();
        stamp[std::size_t(from)] = round;
        matrices[std::size_t(from)] = G_matrix::identity();
        queue.push_back(from);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int u = queue[head];
            if (u == stop)
                return;
            for (const Link& l : links[std::size_t(u)]) {
                if (stamp[std::size_t(l.target)] == round)
                    continue;
                stamp[std::size_t(l.target)] = round;
                matrices[std::size_t(l.target)] = l.matrix * matrices[std::size_t(u)];
                if (l.target == stop)
                    return;
                queue.push_back(l.target);
            }
        }
    }

    QHash<G_ref*, int> ids;
    std::vector<G_ref*> refs;
    std::vector<std::vector<Link>> links;
    // Scratch of reach.
    std::vector<quint64> stamp;
    std::vector<G_matrix> matrices;
    std::vector<int> queue;
    quint64 round = 0;
};

// A transformed image whose relation to its source and centre (or mirror)
// the search chooses.
struct Image
{
    int image;
    int source;
    int centre;
    // Candidate 1: image to source and source to image.
    G_matrix toSource;
    G_matrix fromSource;
    bool invertible;
};

G_point pointOf(const G_ref* r)
{
    return r && r->object ? r->object->getPoint() : G_point::invalid();
}

// The linear part of an image's transformation (from source to image) and
// its inverse; false when the transformation is undefined.
bool imageMaps(const G_ref* image, G_matrix& fromSource, G_matrix& toSource)
{
    const G_refs& ps = image->parents;
    auto object = [&ps](int i) -> const G_object* { return i < ps.count() ? ps.at(i)->object : nullptr; };
    switch (image->kind) {
    case G_ROTATED: {
        double theta;
        if (ps.count() > 3) {
            const G_point v = pointOf(ps.at(3));
            const G_point a = pointOf(ps.at(2)) - v;
            const G_point b = pointOf(ps.at(4)) - v;
            theta = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
        } else {
            const G_object* value = object(2);
            if (!value)
                return false;
            theta = -value->getValue() * std::numbers::pi / 180.0;
        }
        if (!std::isfinite(theta))
            return false;
        fromSource = G_matrix::rotation(theta);
        toSource = G_matrix::rotation(-theta);
        return true;
    }
    case G_SCALED: {
        double k;
        if (ps.count() > 3) {
            const G_object* s1 = object(2);
            const G_object* s2 = object(3);
            if (!s1 || !s2)
                return false;
            k = s2->getSegment().length() / s1->getSegment().length();
        } else {
            const G_object* value = object(2);
            if (!value)
                return false;
            k = value->getValue();
        }
        if (!std::isfinite(k) || std::fabs(k) >= G_INVALID_COORD)
            return false;
        fromSource = G_matrix::scale(k);
        toSource = G_matrix::scale(1.0 / (k + 1e-10));
        return true;
    }
    case G_REFLECTED: {
        const G_object* mirror = object(1);
        const G_straight* s = mirror ? mirror->getStraightRef() : nullptr;
        if (!s)
            return false;
        const G_point d = s->getDirection();
        if (!d.isValid())
            return false;
        fromSource = G_matrix::reflection(d);
        toSource = fromSource;
        return true;
    }
    default:
        return false;
    }
}

class DragSolver
{
public:
    G_dragMap solve(const G_refs& selection, int timeLimitMs);

private:
    void rigid(G_ref* a, G_ref* b)
    {
        graph.add(graph.node(a), graph.node(b), G_matrix::identity(), G_matrix::identity(), false, nullptr);
    }
    void visitAncestry(G_ref* start);
    void addLinksOf(G_ref* r);
    bool tryCandidate(const Image& im, int candidate, std::vector<LinkGraph::Pair>& log);
    void search(int timeLimitMs);

    LinkGraph graph;
    std::unordered_set<G_ref*> visited;
    std::vector<Image> solveList;
    int anchor = -1;
};

void DragSolver::visitAncestry(G_ref* start)
{
    struct Frame
    {
        G_ref* node;
        int next;
    };
    if (!visited.insert(start).second)
        return;
    addLinksOf(start);
    std::vector<Frame> stack{{start, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->parents.count()) {
            stack.pop_back();
            continue;
        }
        G_ref* p = top.node->parents.at(top.next++);
        if (visited.insert(p).second) {
            addLinksOf(p);
            stack.push_back({p, 0});
        }
    }
}

void DragSolver::addLinksOf(G_ref* r)
{
    const G_refs& ps = r->parents;
    const int n = ps.count();
    if (n == 0)
        return;
    if (isValueObject(r)) {
        // A distance or an angle stays what it is while its points move
        // together; other values ask nothing of their parents.
        if (r->type == G_MEASURE && (r->kind == G_MEASURE_DISTANCE || r->kind == G_MEASURE_ANGLE) && n >= 2) {
            for (int i = 0; i + 1 < n; ++i)
                rigid(ps.at(i), ps.at(i + 1));
        }
        return;
    }
    if (!(r->type & G_GEOMETRIC))
        return;
    switch (r->kind) {
    case G_TRANSLATED:
        rigid(r, ps.at(0));
        if (n >= 3)
            rigid(ps.at(1), ps.at(2));
        return;
    case G_ROTATED:
    case G_SCALED:
    case G_REFLECTED:
        if (r->kind == G_ROTATED && n >= 5) {
            // The three angle points move together.
            rigid(ps.at(2), ps.at(3));
            rigid(ps.at(2), ps.at(4));
        }
        if (n >= 2) {
            Image im{graph.node(r), graph.node(ps.at(0)), graph.node(ps.at(1)), {}, {}, false};
            im.invertible = imageMaps(r, im.fromSource, im.toSource);
            solveList.push_back(im);
        }
        return;
    default:
        break;
    }
    if ((r->type == G_CIRCLE && r->kind == G_CIRCLE_RADIUS)
        || (r->type == G_LINE && (r->kind == G_LINE_PARALLEL || r->kind == G_LINE_PERPENDICULAR))) {
        rigid(r, ps.at(0));
        return;
    }
    for (G_ref* p : ps)
        rigid(r, p);
}

bool DragSolver::tryCandidate(const Image& im, int candidate, std::vector<LinkGraph::Pair>& log)
{
    const std::size_t mark = log.size();
    bool ok;
    if (candidate == 0) {
        // The source follows through the inverse map while the centre is held:
        // a path with a translation part never moves an object, and a second
        // path to it with another map is a conflict. The anchor always moves
        // with the mouse, so it cannot be the one held.
        ok = im.invertible && im.centre != anchor
            && graph.add(im.image, im.source, im.toSource, im.fromSource, true, &log)
            && graph.add(anchor, im.centre, G_matrix::translation(-1, -1), G_matrix::translation(1, 1), true,
                         &log);
    } else {
        ok = graph.add(im.image, im.source, G_matrix::identity(), G_matrix::identity(), true, &log)
            && graph.add(im.image, im.centre, G_matrix::identity(), G_matrix::identity(), true, &log);
    }
    if (!ok) {
        while (log.size() > mark) {
            graph.removeLast(log.back());
            log.pop_back();
        }
    }
    return ok;
}

void DragSolver::search(int timeLimitMs)
{
    const int n = int(solveList.size());
    if (n == 0)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto limit = std::chrono::milliseconds(timeLimitMs);

    std::vector<int> candidate(std::size_t(n), 0);
    std::vector<std::vector<LinkGraph::Pair>> added;
    added.resize(std::size_t(n));
    int level = 0;
    bool timedOut = false;
    while (level < n) {
        if (Clock::now() - start >= limit) {
            timedOut = true;
            break;
        }
        const std::size_t k = std::size_t(level);
        if (candidate[k] >= 2) {
            // Nothing fits here: take back the previous image's choice and
            // try its next candidate.
            candidate[k] = 0;
            if (--level < 0)
                break; // cannot happen: all rigid always fits
            graph.removeAll(added[std::size_t(level)]);
            ++candidate[std::size_t(level)];
            continue;
        }
        if (tryCandidate(solveList[k], candidate[k], added[k]))
            ++level;
        else
            ++candidate[k];
    }
    if (timedOut || level < 0) {
        for (int i = n - 1; i >= 0; --i)
            graph.removeAll(added[std::size_t(i)]);
        for (const Image& im : solveList) {
            graph.add(im.image, im.source, G_matrix::identity(), G_matrix::identity(), false, nullptr);
            graph.add(im.image, im.centre, G_matrix::identity(), G_matrix::identity(), false, nullptr);
        }
    }
}

G_dragMap DragSolver::solve(const G_refs& selection, int timeLimitMs)
{
    G_dragMap result;
    if (selection.isEmpty())
        return result;
    if (selection.count() == 1) {
        G_ref* only = selection.at(0);
        if (only->type == G_POINT && only->kind == G_POINT_ON_CURVE) {
            result.insert(only, G_matrix::identity());
            return result;
        }
    }

    std::vector<G_ref*> values;
    std::vector<G_ref*> rest;
    for (G_ref* r : selection)
        (isValueObject(r) ? values : rest).push_back(r);

    if (!rest.empty()) {
        anchor = graph.node(rest.front());
        for (std::size_t i = 0; i + 1 < rest.size(); ++i)
            rigid(rest[i], rest[i + 1]);
        for (G_ref* r : rest)
            visitAncestry(r);

        search(timeLimitMs);

        graph.reach(anchor);
        for (std::size_t i = 0; i < graph.refs.size(); ++i) {
            if (graph.stamp.size() <= i || graph.stamp[i] != graph.round)
                continue;
            G_ref* r = graph.refs[i];
            const G_matrix& m = graph.matrices[i];
            if (r->parents.isEmpty() && !isValueObject(r) && m.hasZeroTranslation())
                result.insert(r, m);
        }
    }
    for (G_ref* v : values)
        result.insert(v, G_matrix::identity());
    return result;
}

} // namespace

G_dragMap solveDrag(const G_refs& selection, int timeLimitMs)
{
    DragSolver solver;
    return solver.solve(selection, timeLimitMs);
}

void G_updateDragList(const G_refs& list)
{
    list.updateAll();
}
