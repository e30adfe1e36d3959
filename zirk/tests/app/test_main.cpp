#include <gtest/gtest.h>

#include <QApplication>

// Windows, menus and dialogs need the widget application (offscreen in tests).
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
