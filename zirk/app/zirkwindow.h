#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPoint;
class QRect;
class QSize;
class QSplitter;
class ZirkConstructionList;
class ZirkDocument;
class ZirkMenuMaintainer;
class ZirkView;

// A top-level window showing one document in one view, with the menus,
// toolbars, a status bar with the zoom, and for constructions the
// construction list beside the view. It deletes itself when closed; the
// document lives as long as some view shows it.
class ZirkWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Without a document the window makes a new empty sketch.
    explicit ZirkWindow(ZirkDocument* document = nullptr);
    ~ZirkWindow() override;

    ZirkView* view() const { return mView; }
    ZirkDocument* document() const;
    ZirkMenuMaintainer* menuMaintainer() const { return mMaintainer.get(); }
    ZirkConstructionList* constructionList() const { return mList; }
    QLabel* zoomLabel() const { return mZoomLabel; }

    // Where a file opened from this window goes: a new window (true) or
    // this one.
    bool openInNewWindow = true;

    // Whether menu entries may be used now: not while the view is in the
    // middle of a mouse interaction or has its menus switched off.
    bool menusActive() const;

    // Opens a sketch or construction file into window, or into a new window
    // when window is null. Refused files (missing, not ours, damaged) are
    // reported and change nothing. A file already open in some window brings
    // that window forward instead of opening a second copy.
    static bool openFile(const QString& fileName, ZirkWindow* window);
    // Whether the document may be dropped: asks to save it when this is its
    // last view. The view then stops counting on the document.
    bool queryClose();
    // Replaces the document of this window (the old one goes with its last
    // view).
    void setDocument(ZirkDocument* document);

    // Every open window, oldest first.
    static QList<ZirkWindow*> windows();
    // The window showing a file, if any.
    static ZirkWindow* windowShowing(const QString& fileName);

    // The directory the Quick Play menu lists.
    static QString quickPlayDirectory();
    // Plays a construction file on this window's selection, when the file
    // reads completely as a construction whose givens the selection matches.
    bool quickPlayFile(const QString& path);

public slots:
    void newSketch();
    void newConstruction();
    void newView();
    void statusBarMessage(const QString& text);
    void updateMenus();
    void fileSaveAs();
    void fileSave();
    void fileOpen();
    void fileOpenInNewWindow();
    void fileCopyAsConstruction();
    void filePrint();
    void filePrintPreview();
    void fileExportToImage();
    void fileExportToSvg();
    void fileExportToPdf();
    void fileExportToTikz();
    void fileExportAnimatedGif();
    void fileExportAnimatedSvg();
    void fileCopyToClipboard();
    void fileChooseLanguage();
    void fileOpenRecent(int id);
    void editColorBlack();
    void editColorGray();
    void editColorRed();
    void editColorGreen();
    void editColorBlue();
    void editColorYellow();
    void editColorMagenta();
    void editColorCyan();
    void editColorOther();
    void editPointstyleLargecircle();
    void editPointstyleMediumcircle();
    void editPointstyleSmallcircle();
    void editLinestyleSolid();
    void editLinestyleDashed();
    void editLinestyleDotted();
    void editLinestyleThin();
    void editLinestyleNormal();
    void editLinestyleThick();
    void editFont(int size);
    void editFontFont();
    void editPreferences();
    void quickPlay(int index);
    void quickPlaySetDirectory();
    void help();
    void helpAbout();
    // Axes and grid of this window's view; the choice becomes the default
    // of new views (zirkwindowgrid.cpp).
    void viewShowAxes();
    void viewShowGrid();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Size and place of a new window: beside the newest open one, as large
    // and a step away from it; else as large (or maximised) as the last one
    // closed.
    void placeWindow();
    // Keeps this window's size and state for the next new window.
    void rememberPlace();
    void buildLayout(ZirkDocument* document);
    void setCaption();
    // Asks to save a modified document that only this window shows; false
    // when the user cancels (or the save did not happen).
    bool askToSave();
    // Writes the document to name; reports a failure and leaves the
    // document modified.
    bool saveTo(const QString& name);
    void openDialog();
    void setColor(const QColor& color);
    void setPenStyle(int style);
    void setPenWidth(int width);
    void setPointStyle(int style);
    void passModifiers(QKeyEvent* event, bool pressed);

    ZirkView* mView = nullptr;
    ZirkConstructionList* mList = nullptr;
    QLabel* mZoomLabel = nullptr;
    std::unique_ptr<ZirkMenuMaintainer> mMaintainer;
};

// The size of a new window: the remembered "WxH" (800 x 600 when there is
// none or it does not read), never smaller than 320 x 240 nor larger than the
// available part of the screen.
QSize zirkWindowSize(const QString& remembered, const QSize& available);
// Where a new window of size goes when previous is the frame of the newest
// window: a step down and to the right, back to the top or left edge of
// available where it would reach past it.
QPoint zirkCascadePosition(const QRect& previous, const QSize& size, const QRect& available);
// The width of a new construction list: the remembered one (240 when none),
// at least 40 pixels and at most half the window.
int zirkListWidth(const QString& remembered, int windowWidth);
