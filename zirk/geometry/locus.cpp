/*
 * Holds an owning vector of primitives. Copying deep-copies each element through its virtual copy,
 * so two loci never share an element. Every move is applied to each element in order. The nearest
 * point is the closest of the elements' own answers.
 */
#include "geometry/locus.h"

// Each element is copied through copy(), which keeps its concrete class.
G_locus::G_locus(const G_locus& other) : G_geometry(other)
{
    mElements.reserve(other.mElements.size());
    for (const auto& e : other.mElements)
        mElements.push_back(e->copy());
}

G_locus& G_locus::operator=(const G_locus& other)
{
    if (this != &other) {
        // The copy is built completely before the old elements are released. Self-assignment is
        // skipped.
        G_locus tmp(other);
        mElements = std::move(tmp.mElements);
    }
    return *this;
}

std::unique_ptr<G_geometry> G_locus::copy() const
{
    return std::make_unique<G_locus>(*this);
}

G_point G_locus::getNearestPoint(const G_point& p) const
{
    if (mElements.empty())
        return G_point::invalid();
    // Squared distances are compared, which avoids square roots. On a tie the earlier element's
    // point stays.
    G_point best = mElements.front()->getNearestPoint(p);
    double bestDistance = (best - p).squaredLength();
    for (std::size_t i = 1; i < mElements.size(); ++i) {
        const G_point candidate = mElements[i]->getNearestPoint(p);
        if (!candidate.isValid())
            continue;
        const double distance = (candidate - p).squaredLength();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

void G_locus::translate(const G_point& vector)
{
    for (auto& e : mElements)
        e->translate(vector);
}

void G_locus::rotate(const G_point& centre, double angle)
{
    for (auto& e : mElements)
        e->rotate(centre, angle);
}

void G_locus::reflect(const G_straight& mirror)
{
    for (auto& e : mElements)
        e->reflect(mirror);
}

void G_locus::scale(const G_point& centre, double factor)
{
    for (auto& e : mElements)
        e->scale(centre, factor);
}

void G_locus::append(std::unique_ptr<G_geometry> element)
{
    // A null element is dropped, so every stored pointer can be dereferenced.
    if (element)
        mElements.push_back(std::move(element));
}
