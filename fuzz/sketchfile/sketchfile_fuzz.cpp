// Reads arbitrary bytes as a sketch or construction file. A file is either
// refused whole or read into a document that writes itself back in a form
// that reads back to the very same bytes.
#include "tests/support/application.h"
#include "tests/support/documentbytes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<ZirkDocument> read(const QByteArray& bytes)
{
    std::unique_ptr<ZirkDocument> doc = emptyDocumentFor(bytes);
    if (!doc)
        return nullptr;
    if (readDocument(bytes, *doc) != QDataStream::Ok) {
        if (!doc->allRefs.isEmpty() || !doc->selectionGroups().isEmpty())
            abort(); // refused, yet something stayed
        return nullptr;
    }
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ensureGuiApplication("sketchfile_fuzz");
        silenceMessages();
        return true;
    }();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<ZirkDocument> doc = read(input);
    if (!doc)
        return 0;
    const QByteArray first = documentBytes(*doc);
    std::unique_ptr<ZirkDocument> again = read(first);
    if (!again) {
        fprintf(stderr, "a document's own file was refused\n");
        abort();
    }
    if (documentBytes(*again) != first) {
        fprintf(stderr, "save -> load -> save changed the bytes\n");
        abort();
    }
    return 0;
}
