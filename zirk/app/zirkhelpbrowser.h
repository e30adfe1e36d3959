#pragma once

#include <QTextBrowser>

// The window that shows the user guide. There is at most one: asking for help
// again brings the open one to the front on the page asked for. It is an
// independent top-level window, but it does not keep the program running:
// when the last sketch window closes, the program ends and the guide with it.
class ZirkHelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // Shows path (an HTML file) in the one help window, creating it when
    // needed, captioned with the page's title, 640 x 480 when new.
    static ZirkHelpBrowser* showHelp(const QString& path);
    // The open help window, or null.
    static ZirkHelpBrowser* instance();

    ~ZirkHelpBrowser() override;

private:
    ZirkHelpBrowser();
    void openPage(const QString& path);
};
