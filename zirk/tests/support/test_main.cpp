// The main of the zirk GoogleTest programs: the tests run inside an
// application object (on the offscreen platform), since labels and value
// texts are measured with fonts. Built with ZIRK_TEST_WIDGETS for the
// programs that open windows, menus and dialogs.
#include <gtest/gtest.h>

#ifdef ZIRK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
