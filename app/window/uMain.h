// The main window: every control of the layout, start-up, and the handlers that bind the
// controls to the list, the folder tree and the filter. Its members live in eight files:
//   uMain.h          this declaration
//   uMain.cpp        controls and layout, start-up, the list file, the tree, totals, Clear,
//                    the event pump of long runs
//   uMainDrop.cpp    the drop intake: drop events, WMDropFiles, AddEntry
//   uMainFilter.cpp  the tree-driven view filter: SetFilterValue, cxTreeView1Click, CheckBox2Click
//   uMainDrag.cpp    the drag-out: the grid's mouse handlers and the drag with its drop source
//   uMainClipboard.cpp  the grid's context menu: Copy (the clipboard), Select All, Show in File
//                    Manager
//   uMainExport.cpp  Export: ExportListBtnClick
//   uMainRename.cpp  Rename by a list file: RenameClick
#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <memory>

class BackgroundWalk;
class Dialogs;
class DropHandle;
class FileManager;
class FolderTree;
class FolderTreeModel;
class GridDataController;
class GridModel;
class GridView;
class QAction;
class QMenu;
class QMimeData;
class QCheckBox;
class QPushButton;
class TPJWdwState;
class TStatusBar;
class TcxTreeView;
class TcxNavigator;
class TdxMemData;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    struct Environment
    {
        QString programDir; // where Tamberlink.dat and Tamberlink.ini live
        Dialogs *dialogs = nullptr; // required: every question and error box goes through it
        // Show in File Manager goes through it; the desktop's own when none is given.
        FileManager *fileManager = nullptr;
    };

    static constexpr int ClientWidth = 595;
    static constexpr int ClientHeight = 336;

    explicit TForm1(const Environment &environment, QWidget *parent = nullptr);
    ~TForm1() override;

    // Status bar.
    void ShowTotals(const QString &message);
    static QString VersionText();

    // The list file and the settings file beside the program.
    QString listFilePath() const;
    QString settingsFilePath() const;
    void SaveListFile();

    // Drop intake: WMDropFiles takes in the paths of one drop, AddEntry one path (and, with
    // CheckBox1, the content of a folder). While a drop runs, Escape in the window and the
    // status bar's stop control stop it after the entry being taken in, and so does closing
    // the window; the entries taken in so far stay and are written to the list file.
    void WMDropFiles(DropHandle &handle);
    void AddEntry(const QString &path);
    // Paths from the command line or from a later start of the program: taken in as one drop
    // of them from a file manager would be, after the events waiting now.
    void takeInPaths(const QStringList &paths);
    // Brings the window to the front and asks for the focus (a later start of the program);
    // the Wayland desktop's token of that start, where it had one, lets it take the focus.
    void comeToFront(const QByteArray &activationToken);
    // The intake and the rename pump the event queue after an entry (a line) once this many
    // milliseconds have passed since the last pump; 0 pumps after every one.
    void setPumpInterval(int milliseconds) { m_pumpIntervalMs = milliseconds; }
    // The window is repainted at a pump once this many milliseconds have passed since it was
    // last repainted; a repaint asked for sooner waits for a later pump, or for the end.
    void setPaintInterval(int milliseconds) { m_paintIntervalMs = milliseconds; }

    // The view filter: a folder of the tree narrows the grid to the entries below it.
    void SetFilterValue(const QVariant &Value);

    // The drag-out: a press anywhere in the grid view (its own coordinates) keeps the point of
    // the left button and opens the drop gate; a move of 5 pixels with the left button held
    // drags the selected entries out as copies.
    void cxGrid1DBTableView1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                      const QPoint &pos);
    void cxGrid1DBTableView1MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift,
                                      const QPoint &pos);

    // The grid's context menu (the right button, the Menu key, Shift+F10), at a point of the
    // screen, and its entries. CopyClick (also Ctrl+C and Ctrl+Insert in the grid) puts the
    // selected entries on the clipboard as files, in view order, checked as a drag-out checks
    // them; ShowInFileManagerClick shows the focused entry in its folder.
    void cxGrid1DBTableView1ContextPopup(const QPoint &globalPos);
    void CopyClick();
    void SelectAllClick();
    void ShowInFileManagerClick();
    QMenu *popupMenu() const { return PopupMenu1; }

    // The folder tree. Virtual so that tests can make it fail.
    virtual void AddToTree(const QString &path);
    void ClearTree();
    FolderTree *folderTree() const { return m_tree; }

    TdxMemData *table() const { return dxMemData1; }
    GridDataController *gridController() const { return m_controller; }
    GridView *gridView() const { return cxGrid1DBTableView1; }
    TStatusBar *statusBar() const { return StatusBar1; }
    TPJWdwState *placement() const { return PJWdwState1; }

    // Fields of the window.
    bool MyDragDrop = false;
    QVariant MyFilterValue;
    QPoint FDragStartPos;
    qint32 FTotalFilesAdded = 0;

Q_SIGNALS:
    // The list file was written (at the end of a drop).
    void listFileSaved();

public Q_SLOTS:
    // Clear: the handler of Button2 (the window's buttons are named by their place in the form,
    // not by their handlers).
    void Button1Click();
    // Export: every entry, in table order, to a text file the user picks.
    void ExportListBtnClick();
    // Rename: moves the files of the rows to the paths of a list file's lines, row by line.
    void RenameClick();
    void cxTreeView1Click();
    void CheckBox2Click();
    void cxGrid1DBTableView1SelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Takes the paths in after the events waiting now, unless the window has closed by then or
    // the drag came from this program.
    void queueDrop(QStringList paths, bool fromThisProgram);
    // Runs the drag of the data until it is dropped or cancelled. Virtual so that tests see the
    // data without a drag loop.
    virtual Qt::DropAction execDrag(std::unique_ptr<QMimeData> data);

private:
    void FormCreate();
    void CreateWindowHandle();
    void DestroyWindowHandle();
    void createControls();
    void createPopupMenu();
    void layoutControls();
    QFont windowFont() const;
    // One entry of the intake: its row, its folders in the tree, the totals; true when the
    // content of a folder is to be taken in too.
    bool addEntryRow(const QString &path, quint32 attributes);
    // The entry's row and its folders in the tree, counted; stored is the path's stored bytes.
    void addRow(QByteArrayView stored, const QString &path, quint32 attributes);
    void pumpEvents();
    // The walks of the drops running now, the innermost last (a drop made while another runs
    // is taken in at once, inside it).
    void takeIn(BackgroundWalk &walk);
    bool pumpDue() const;
    void dropStarted(BackgroundWalk *walk);
    void dropEnded(BackgroundWalk *walk);
    void stopDrops();

    Environment m_environment;

    // Components.
    TdxMemData *dxMemData1 = nullptr;
    FolderTree *m_tree = nullptr;
    FolderTreeModel *m_treeModel = nullptr;
    GridDataController *m_controller = nullptr;
    GridModel *DataSource1 = nullptr;
    TPJWdwState *PJWdwState1 = nullptr;
    bool m_placementSavedAtClose = false;

    // Controls.
    QWidget *Panel1 = nullptr;
    QPushButton *Button2 = nullptr; // "Clear"
    QPushButton *Button3 = nullptr; // "Export"
    QPushButton *Button1 = nullptr; // "Rename"
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TcxNavigator *cxNavigator1 = nullptr;
    TcxTreeView *cxTreeView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copy1 = nullptr; // "Copy"
    QAction *SelectAll1 = nullptr; // "Select All"
    QAction *ShowinFileManager1 = nullptr; // "Show in File Manager"
    // The column the menu was opened on (the key column of the grid's keys): sorting and its
    // filter drop-down, as the column header gives them to the mouse.
    QAction *SortAscending1 = nullptr;
    QAction *SortDescending1 = nullptr;
    QAction *ClearSorting1 = nullptr; // "Clear Sorting"
    QAction *FilterColumn1 = nullptr;
    std::unique_ptr<FileManager> m_ownFileManager; // the desktop's, where none was given
    QWidget *Splitter1 = nullptr;
    QWidget *cxGrid1 = nullptr;
    GridView *cxGrid1DBTableView1 = nullptr;
    int m_treeWidth = 177;
    QElapsedTimer m_sinceLastPump;
    int m_pumpIntervalMs = 5;
    // A screen shows about 60 pictures a second: repainting at every pump would cost the
    // drop a good part of this thread's time for nothing more to see.
    int m_paintIntervalMs = 16;
    QElapsedTimer m_sinceLastPaint;
    // During a pump that comes too soon after the last repaint, in its own event loop's level:
    // a dialog opened meanwhile runs a loop of its own, and the window repaints under it.
    bool m_holdPaints = false;
    int m_pumpLoopLevel = 0;
    bool m_paintHeld = false;
    QString m_renameListName; // proposed again at the next rename
    bool m_renaming = false;
    QList<BackgroundWalk *> m_drops;
    // CheckBox1 for the walks that run on threads of their own.
    std::shared_ptr<std::atomic<bool>> m_walkContent = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QObject> m_dropKeys; // Escape's filter while a drop runs
    int m_closes = 0; // a drop made before the window closed is not taken in after it
};
