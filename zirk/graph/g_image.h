#pragma once

class G_geometry;
class G_ref;

// Applies the transformation of an image node (kinds 0 to 3) to g, which
// holds a copy of the source's primitive. Which form of rotation or dilation
// is meant follows from the parent count: more than three parents carry
// points or segments, three carry a value. Returns false when the
// transformation itself is undefined (an undefined value, a zero-length arm
// or radius segment, a missing parent); the image then does not exist.
bool G_applyImageTransform(const G_ref* ref, G_geometry& g);
