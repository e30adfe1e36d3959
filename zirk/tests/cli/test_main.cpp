#include <gtest/gtest.h>

#include <QGuiApplication>

// Labels and value texts are measured with a painter, which needs the GUI
// application object (on the offscreen platform in tests).
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
