#pragma once

#include "app/zirkwindow.h"
#include "tests/support/scriptedasker.h"

#include "config/zirkconfig.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "document/zirkplay.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include "tests/support/files.h"
#include "tests/support/refs.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A sketch of n free points saved to path.
inline void writeSketch(const QString& path, int n)
{
    ZirkDocument doc;
    for (int i = 0; i < n; ++i)
        freePoint(doc, 20 + 30 * i, 40 + 10 * i);
    ASSERT_TRUE(saveZirkFile(doc, path));
}

// A construction whose givens are `givens` points and whose final is the
// segment between the first two (and, with three givens, a polygon).
inline void writeConstruction(const QString& path, int givens)
{
    ZirkConstruction c;
    G_refs points;
    for (int i = 0; i < givens; ++i)
        points.append(freePoint(c, 50 + 60 * i, 80 + 40 * (i % 2)));
    c.selection().selectOnly(points);
    c.constructionMakeGiven();
    c.selection().selectOnly({points.at(0), points.at(1)});
    c.newSegment();
    c.constructionMakeFinal();
    ASSERT_TRUE(saveZirkFile(c, path));
}

// Every window of the program, closed without questions.
inline void deleteAllWindows()
{
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct AppTest : ::testing::Test
{
    QTemporaryDir dir;
    ScriptedAsker asker;
    QString path(const QString& name) const { return dir.filePath(name); }
    void SetUp() override { configInstallDefaults(); }
    void TearDown() override
    {
        deleteAllWindows();
        EXPECT_EQ(asker.unanswered, 0) << "a question nobody expected";
    }
};
