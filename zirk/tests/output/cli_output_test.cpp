// zirk-cli export and describe, run as the user runs them: on the bundled
// examples, on damaged files and with wrong command lines.
#include "tests/support/clirun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    // Starts at -1 so that a Run not filled from a finished process never passes a check for exit
    // status 0, 1 or 2.
    int status = -1;
    QString out;
    QString err;
    // Whether one line of standard error starts with prefix (the platform
    // layer may add notes of its own).
    bool errLine(const QString& prefix) const
    {
        // Blank lines are skipped, so an empty standard error has no lines and the method returns
        // false.
        for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(prefix))
                return true;
        return false;
    }
};

// Decodes both streams as UTF-8 so tests can compare them with QStringLiteral texts that hold
// non-ASCII characters, such as the subscript digits that describe prints.
Run zirkCli(const QStringList& args)
{
    const CliRun run = runCli(args);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// Joins the examples folder and the name with '/'; ZIRK_EXAMPLES must be a string literal for the
// literal concatenation to compile.
QString example(const char* name)
{
    return QStringLiteral(ZIRK_EXAMPLES "/") + QLatin1String(name);
}

// A copy of an example cut short at bytes.
QString truncatedCopy(const QTemporaryDir& dir, const char* name, int bytes)
{
    // If either file fails to open, the result is an empty path, and that empty path is what the
    // caller hands to the CLI.
    QFile in(example(name));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // The "cut-" prefix matters: exportOfDamagedFileWritesNothing looks for "cut-sierpinski-4.zrk"
    // in the error text.
    const QString path = dir.filePath(QStringLiteral("cut-") + QLatin1String(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // read() returns at most bytes, so a cut longer than the example copies all of it. The output
    // file is closed when out goes out of scope at the return, so it is complete before the caller
    // runs the CLI on it.
    out.write(in.read(bytes));
    return path;
}

} // namespace

// QTest runs each private slot as a test; a slot named with _data fills the table that the slot of
// the same name fetches row by row.
class tst_CliOutput : public QObject
{
    Q_OBJECT

private slots:
    void exportWritesEachFormat_data();
    void exportWritesEachFormat();
    void exportSizes_data();
    void exportSizes();
    void highQualityExportMatchesThePlainOne_data();
    void highQualityExportMatchesThePlainOne();
    void exportRefuses_data();
    void exportRefuses();
    void exportOfDamagedFileWritesNothing();
    void describeSketch();
    void describeConstruction();
    void describeRefuses();
};

// The output extension chooses the format, and each row names the first bytes a file of that
// format must start with; the construction row checks that a .zrc file exports too.
void tst_CliOutput::exportWritesEachFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("png") << example("triangle.zrk") << "t.png" << QByteArray("\x89PNG", 4);
    QTest::newRow("jpg") << example("triangle.zrk") << "t.jpg" << QByteArray("\xff\xd8\xff", 3);
    QTest::newRow("svg") << example("sierpinski-4.zrk") << "s.svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << example("sierpinski-4.zrk") << "s.pdf" << QByteArray("%PDF-");
    QTest::newRow("construction") << example("sierpinski.zrc") << "c.png" << QByteArray("\x89PNG", 4);
}

void tst_CliOutput::exportWritesEachFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QByteArray, magic);
    // The temporary folder and everything written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const Run r = zirkCli({QStringLiteral("export"), file, dir.filePath(out)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A successful run may let the platform print notes on standard error, but no line of the
    // CLI's own.
    QVERIFY(!r.errLine(QStringLiteral("zirk-cli")));
    QFile f(dir.filePath(out));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only as many bytes as the signature holds are read and compared.
    QVERIFY(f.read(magic.size()) == magic);
}

void tst_CliOutput::exportSizes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("roomy"); // room for every text: the margin stays clear
    // Without a size: the drawing at its own size (its objects span 300 x 220
    // world units, its measurements and labels reach further).
    QTest::newRow("natural") << QStringList() << QSize() << true;
    // This row passes the size as two arguments, and the last row uses "=", a capital X and
    // options before the file, so the parser must accept each of these forms.
    QTest::newRow("given") << QStringList{"--size", "600x400"} << QSize(600, 400) << true;
    // An odd size with --hq must come out at exactly that size, not rounded.
    QTest::newRow("high quality, not a multiple of 4")
        << QStringList{"--size", "401x351", "--hq"} << QSize(401, 351) << true;
    // Smaller than the measurements' texts: they are cut, the figure stays.
    QTest::newRow("options first, small") << QStringList{"--hq", "--size=120X90"} << QSize(120, 90) << false;
}

void tst_CliOutput::exportSizes()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, expected);
    QFETCH(bool, roomy);
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    // Options go between "export" and the two positional arguments.
    const Run r = zirkCli(QStringList{"export"} + options + QStringList{example("triangle.zrk"), out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QImage image(out);
    if (expected.isValid()) {
        QCOMPARE(image.size(), expected);
    } else {
        // The lower bounds are 1.05 times the objects' span: 300 × 1.05 = 315 and 220 × 1.05 =
        // 231. The upper bounds leave room for the labels and measurements that reach beyond the
        // objects.
        QVERIFY2(image.width() >= 315 && image.width() < 450, qPrintable(QString::number(image.width())));
        QVERIFY2(image.height() >= 231 && image.height() < 400, qPrintable(QString::number(image.height())));
    }
    // Fitted: something is drawn, and the margin stays clear.
    int drawn = 0;
    // Only the low 24 bits (red, green, blue) are compared, so alpha never counts as ink.
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += (image.pixel(x, y) & 0xffffff) != (white & 0xffffff);
    // More than 100 non-white pixels shows that the figure is actually drawn, whatever the size.
    QVERIFY(drawn > 100);
    // Rows with roomy false stop here, because texts cut at the edge may touch the border.
    if (!roomy)
        return;
    // Every pixel of the outermost rows and columns must be white.
    for (int x = 0; x < image.width(); ++x) {
        QCOMPARE(image.pixel(x, 0) & 0xffffff, white & 0xffffff);
        QCOMPARE(image.pixel(x, image.height() - 1) & 0xffffff, white & 0xffffff);
    }
    for (int y = 0; y < image.height(); ++y) {
        QCOMPARE(image.pixel(0, y) & 0xffffff, white & 0xffffff);
        QCOMPARE(image.pixel(image.width() - 1, y) & 0xffffff, white & 0xffffff);
    }
}

void tst_CliOutput::highQualityExportMatchesThePlainOne_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("natural size") << QStringList();
    // Texts wider than the picture: both cut them at the same place.
    QTest::newRow("small") << QStringList{"--size", "301x201"};
}

// --hq draws the same picture, smoother: the same area inked (no text cut
// further), about as much ink (no line thinned to a hairline).
void tst_CliOutput::highQualityExportMatchesThePlainOne()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    // A failed run gives a null QImage, so the isNull check below catches both a failure status
    // and an unreadable file.
    auto exported = [&](const QStringList& more, const QString& name) {
        const QString out = dir.filePath(name);
        const Run r =
            zirkCli(QStringList{"export"} + options + more + QStringList{example("triangle.zrk"), out});
        return r.status == 0 ? QImage(out) : QImage();
    };
    const QImage plain = exported({}, QStringLiteral("plain.png"));
    const QImage hq = exported({QStringLiteral("--hq")}, QStringLiteral("hq.png"));
    QVERIFY(!plain.isNull() && !hq.isNull());
    QCOMPARE(hq.size(), plain.size());
    double plainInk = 0, hqInk = 0;
    QRect plainBox, hqBox;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            // qGray runs from 0 (black) to 255 (white), so 255 minus it adds nothing for white and
            // 255 for black.
            const int p = qGray(plain.pixel(x, y));
            const int h = qGray(hq.pixel(x, y));
            plainInk += 255 - p;
            hqInk += 255 - h;
            // The boxes hold only pixels with gray below 224, which leaves out faint antialiasing
            // at the edges.
            if (p < 224)
                plainBox |= QRect(x, y, 1, 1);
            if (h < 224)
                hqBox |= QRect(x, y, 1, 1);
        }
    // The two ink totals may differ by less than 15%: with 100000 plain ink, high quality must lie
    // strictly between 85000 and 115000.
    QVERIFY2(std::abs(hqInk - plainInk) < 0.15 * plainInk,
             qPrintable(QStringLiteral("ink %1 plain, %2 high quality").arg(plainInk).arg(hqInk)));
    // Each edge of the inked box may move by at most one pixel.
    QVERIFY2(std::abs(plainBox.left() - hqBox.left()) <= 1 && std::abs(plainBox.right() - hqBox.right()) <= 1
                 && std::abs(plainBox.top() - hqBox.top()) <= 1
                 && std::abs(plainBox.bottom() - hqBox.bottom()) <= 1,
             qPrintable(QStringLiteral("plain from %1,%2 to %3,%4; high quality from %5,%6 to %7,%8")
                            .arg(plainBox.left())
                            .arg(plainBox.top())
                            .arg(plainBox.right())
                            .arg(plainBox.bottom())
                            .arg(hqBox.left())
                            .arg(hqBox.top())
                            .arg(hqBox.right())
                            .arg(hqBox.bottom())));
}

void tst_CliOutput::exportRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Command-line mistakes must end with status 2 and file problems with status 1; message only
    // has to appear somewhere in standard error.
    const QString tri = example("triangle.zrk");
    QTest::newRow("no arguments") << QStringList{} << 2 << "Missing FILE";
    QTest::newRow("no output") << QStringList{tri} << 2 << "Missing OUT";
    QTest::newRow("too many") << QStringList{tri, "a.png", "b.png"} << 2 << "Unexpected argument";
    QTest::newRow("unknown format") << QStringList{tri, "a.doc"} << 2 << "format";
    QTest::newRow("no extension") << QStringList{tri, "a"} << 2 << "format";
    QTest::newRow("zero size") << QStringList{tri, "a.png", "--size", "0x10"} << 2 << "Bad size";
    QTest::newRow("huge size") << QStringList{tri, "a.png", "--size", "99999x10"} << 2 << "Bad size";
    QTest::newRow("size words") << QStringList{tri, "a.png", "--size", "big"} << 2 << "Bad size";
    QTest::newRow("hq for svg") << QStringList{tri, "a.svg", "--hq"} << 2 << "--hq";
    QTest::newRow("unknown option") << QStringList{tri, "a.png", "--fast"} << 2 << "fast";
    // This relative path does not end in an output extension, so it is left unchanged and the file
    // is not found.
    QTest::newRow("missing file") << QStringList{"no-such.zrk", "a.png"} << 1 << "no-such.zrk";
    QTest::newRow("not a sketch") << QStringList{QStringLiteral(ZIRK_EXAMPLES "/../README.md"), "a.png"} << 1
                                  << "README.md";
}

void tst_CliOutput::exportRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Outputs land in the temporary folder; nothing may be written.
    QStringList full{QStringLiteral("export")};
    // Output-like arguments (.png, .svg, .doc or the bare "a") are moved into the temporary
    // folder, so a file written by mistake would show up in the listing at the end. Input paths
    // and option values stay as given.
    for (const QString& a : args)
        full << (a.endsWith(QLatin1String(".png")) || a.endsWith(QLatin1String(".svg")) || a == "a"
                         || a.endsWith(QLatin1String(".doc"))
                     ? dir.filePath(a)
                     : a);
    const Run r = zirkCli(full);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The CLI's own message line must start with the subcommand's prefix.
    QVERIFY(r.errLine(QStringLiteral("zirk-cli export: ")));
    QVERIFY(r.out.isEmpty());
    // An empty list of plain files proves that the refused run wrote nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void tst_CliOutput::exportOfDamagedFileWritesNothing()
{
    QTemporaryDir dir;
    // Each cut must fail with status 1, name the damaged input and leave no output file behind.
    for (int cut : {3, 40, 300}) {
        const QString damaged = truncatedCopy(dir, "sierpinski-4.zrk", cut);
        const QString out = dir.filePath(QStringLiteral("d%1.png").arg(cut));
        const Run r = zirkCli({QStringLiteral("export"), damaged, out});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("cut-sierpinski-4.zrk")), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }
    // An output folder that does not exist: the message names the file.
    const Run r =
        zirkCli({QStringLiteral("export"), example("triangle.zrk"), dir.filePath("no/such/folder/t.png")});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QLatin1String("t.png")), qPrintable(r.err));
}

void tst_CliOutput::describeSketch()
{
    const Run r = zirkCli({QStringLiteral("describe"), example("triangle.zrk")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // describe writes its sentences to standard output, one per line.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One sentence per object of the file, numbered from 1, in file order.
    QCOMPARE(lines.size(), 14);
    for (int i = 0; i < lines.size(); ++i) {
        // Numbering starts at 1: row i must start with i + 1, a period and a space.
        QVERIFY2(lines[i].startsWith(QStringLiteral("%1. ").arg(i + 1)), qPrintable(lines[i]));
        QVERIFY2(lines[i].endsWith(QLatin1Char('.')), qPrintable(lines[i]));
    }
    QCOMPARE(lines[0], QStringLiteral("1. Point A is free."));
    QCOMPARE(lines[3], QStringLiteral("4. Segment s\u2081 has endpoints Point A and Point B."));
    QCOMPARE(lines[6], QStringLiteral("7. Point D is the midpoint of Segment s\u2081."));
    QCOMPARE(lines[11],
             QStringLiteral("12. Point G is the intersection of Segment s\u2084 and Segment s\u2085."));
}

void tst_CliOutput::describeConstruction()
{
    const Run r = zirkCli({QStringLiteral("describe"), example("sierpinski.zrc")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QStringLiteral("1. Given(1) Point A."));
    QCOMPARE(lines[2], QStringLiteral("3. Given(3) Point C."));
    // These lines go on past the checked prefix, so only their start is compared.
    QVERIFY2(lines[9].startsWith(
                 QLatin1String("10. Final Polygon P1 has the vertices Point A, Point B and Point C")),
             qPrintable(lines[9]));
    QVERIFY2(lines[10].startsWith(QLatin1String("11. Loop on Point A, Point D and Point F")),
             qPrintable(lines[10]));
}

void tst_CliOutput::describeRefuses()
{
    QTemporaryDir dir;
    // Missing or extra arguments are command-line errors (status 2).
    Run r = zirkCli({QStringLiteral("describe")});
    QCOMPARE(r.status, 2);
    r = zirkCli({QStringLiteral("describe"), example("triangle.zrk"), example("triangle.zrk")});
    QCOMPARE(r.status, 2);
    // A file cut at 100 bytes is a file error: status 1, nothing on standard output and a prefixed
    // message.
    r = zirkCli({QStringLiteral("describe"), truncatedCopy(dir, "triangle.zrk", 100)});
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.errLine(QStringLiteral("zirk-cli describe: ")));
    // A missing construction file is also status 1, and its name must appear in the message.
    r = zirkCli({QStringLiteral("describe"), dir.filePath("missing.zrc")});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QLatin1String("missing.zrc")), qPrintable(r.err));
}

// Builds a main that runs the test with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(tst_CliOutput)
#include "cli_output_test.moc"
