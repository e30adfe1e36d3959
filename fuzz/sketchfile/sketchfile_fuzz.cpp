// Reads arbitrary bytes as a sketch or construction file. A file is either
// refused whole or read into a document that writes itself back in a form
// that reads back to the very same bytes.
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "geometry/streamlimits.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

std::unique_ptr<ZirkDocument> read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const ZirkHeader header = quickFileTest(buffer);
    if (!header.valid)
        return nullptr;
    std::unique_ptr<ZirkDocument> doc(header.isConstruction ? new ZirkConstruction : new ZirkDocument);
    QDataStream in(&buffer);
    in.setVersion(zirkFileStreamVersion);
    in >> *doc;
    if (in.status() != QDataStream::Ok) {
        if (!doc->allRefs.isEmpty() || !doc->selectionGroups().isEmpty())
            abort(); // refused, yet something stayed
        return nullptr;
    }
    return doc;
}

QByteArray write(ZirkDocument& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(zirkFileStreamVersion);
    out << doc;
    return bytes;
}

} // namespace

// Labels are laid out with a painter, which wants the GUI application.
static void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "sketchfile_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    qInstallMessageHandler(quiet);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<ZirkDocument> doc = read(input);
    if (!doc)
        return 0;
    const QByteArray first = write(*doc);
    std::unique_ptr<ZirkDocument> again = read(first);
    if (!again) {
        fprintf(stderr, "a document's own file was refused\n");
        abort();
    }
    if (write(*again) != first) {
        fprintf(stderr, "save -> load -> save changed the bytes\n");
        abort();
    }
    return 0;
}
