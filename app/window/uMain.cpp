#include "window/uMain.h"

#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "grid/FilterBar.h"
#include "grid/GridDataController.h"
#include "grid/GridFilterTools.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "grid/GuardedConnect.h"
#include "grid/TcxNavigator.h"
#include "list/ListFileFormat.h"
#include "list/TdxMemData.h"
#include "ops/StatusText.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"
#include "window/FileManager.h"
#include "window/FormAccessible.h"
#include "window/TPJWdwState.h"
#include "window/TStatusBar.h"
#include "window/TcxTreeView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace {

// The bar between the tree and the grid; dragging it changes the tree's width.
class TSplitter : public QWidget
{
public:
    TSplitter(QWidget *parent, std::function<void(int)> moved)
        : QWidget(parent)
        , m_moved(std::move(moved))
    {
        setObjectName(QStringLiteral("Splitter1"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grab = event->position().toPoint().x();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_grab >= 0 && (event->buttons() & Qt::LeftButton))
            m_moved(event->position().toPoint().x() - m_grab);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_grab = -1; }

private:
    std::function<void(int)> m_moved;
    int m_grab = -1;
};

// The icon holds the artwork drawn at each of the window icon's sizes.
QIcon renderedIcon(const QString &resource, std::initializer_list<int> sizes)
{
    QIcon icon;
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return icon;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

TForm1::TForm1(const Environment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    if (!m_environment.fileManager) {
        m_ownFileManager = std::make_unique<DesktopFileManager>();
        m_environment.fileManager = m_ownFileManager.get();
    }
    // The artwork lives in the static widgets library, where nothing else would keep it.
    Q_INIT_RESOURCE(tamberlink);
    FormAccessible::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tamberlink"));
    setWindowIcon(renderedIcon(QStringLiteral(":/icons/tamberlink.svg"),
                               {128, 96, 72, 64, 48, 32, 24, 16}));
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);

    createControls();
    PJWdwState1 = new TPJWdwState(this, settingsFilePath());
    CreateWindowHandle();
    // An error while the window is being made shows before the window does, in a box of its own.
    m_environment.dialogs->guarded([this] { FormCreate(); });
    m_environment.dialogs->setErrorWindow(this);
}

TForm1::~TForm1()
{
    if (m_environment.dialogs->errorWindow() == this)
        m_environment.dialogs->setErrorWindow(nullptr);
    DestroyWindowHandle();
}

QFont TForm1::windowFont() const
{
    // Tahoma where it exists. Otherwise a sans face of Tahoma's width, so that the captions
    // fit the controls laid out for it; the system's default sans comes last.
    QFont font = QFont(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void TForm1::createControls()
{
    dxMemData1 = new TdxMemData(this);
    m_controller = new GridDataController(dxMemData1, this);
    DataSource1 = new GridModel(m_controller, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto makeButton = [this](const char *name, const QString &caption, const char *image) {
        auto *button = new QPushButton(caption, Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(image))));
        button->setIconSize(QSize(24, 24));
        return button;
    };
    Button2 = makeButton("Button2", QStringLiteral("Clear"), "clear");
    Button3 = makeButton("Button3", QStringLiteral("Export"), "export");
    Button1 = makeButton("Button1", QStringLiteral("Rename"), "rename");
    Button2->setAccessibleDescription(QStringLiteral("Empties the list and the folder tree"));
    Button3->setAccessibleDescription(
            QStringLiteral("Writes the path of every entry, one per line, to a text file"));
    Button1->setAccessibleDescription(QStringLiteral(
            "Moves the entries' files to the new paths a text file lists line by line"));
    CheckBox1 = new QCheckBox(QStringLiteral("Add SubDirectories Content On Drop"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QAbstractButton::toggled, this,
            [this](bool checked) { m_walkContent->store(checked); });
    CheckBox2 = new QCheckBox(QStringLiteral("Show Only Directories"), Panel1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1->setAccessibleDescription(
            QStringLiteral("When checked, a dropped folder brings its whole content in too"));
    CheckBox2->setAccessibleDescription(
            QStringLiteral("When checked, the list shows folders only"));
    // The captions were measured for Tahoma with a tight gap after the box.
    for (QCheckBox *box : {CheckBox1, CheckBox2})
        box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));

    StatusBar1 = new TStatusBar(this);

    cxTreeView1 = new TcxTreeView(this);
    m_tree = new FolderTree(FolderTree::nativeSeparator(), this);
    m_treeModel = new FolderTreeModel(m_tree, this);
    cxTreeView1->setModel(m_treeModel);

    Splitter1 = new TSplitter(this, [this](int dx) {
        m_treeWidth = qBound(20, m_treeWidth + dx, qMax(20, width() - 60));
        layoutControls();
    });

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new GridView(DataSource1, m_environment.dialogs, cxGrid1);
    cxNavigator1 = new TcxNavigator(cxGrid1DBTableView1, m_environment.dialogs, this);
    // The filter bar sits under the rows whenever the filter holds a condition.
    auto *filterBar = new FilterBar(cxGrid1);
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(cxGrid1DBTableView1, 1);
    gridLayout->addWidget(filterBar);
    new GridFilterTools(cxGrid1DBTableView1, filterBar, cxNavigator1, m_environment.dialogs, this);
    // Filters the user sets through the grid's tools change the totals too.
    Dialogs *dialogs = m_environment.dialogs;
    connectGuarded(m_controller, &GridDataController::filterChanged, this, dialogs,
                   [this] { ShowTotals(QString()); });

    connect(StatusBar1, &TStatusBar::stopClicked, this, &TForm1::stopDrops);
    connectGuarded(Button2, &QPushButton::clicked, this, dialogs, &TForm1::Button1Click);
    connectGuarded(Button3, &QPushButton::clicked, this, dialogs, &TForm1::ExportListBtnClick);
    connectGuarded(Button1, &QPushButton::clicked, this, dialogs, &TForm1::RenameClick);
    connectGuarded(CheckBox2, &QCheckBox::clicked, this, dialogs, &TForm1::CheckBox2Click);
    // A click anywhere in the tree (on a node, beside it, on an expander) re-applies the
    // selected node's folder; moving the selection with the keys does not, Enter or Space on
    // the node does: they are the keyboard's click.
    cxTreeView1->viewport()->installEventFilter(this);
    cxTreeView1->installEventFilter(this);
    connectGuarded(m_controller, &GridDataController::selectionChanged, this, dialogs,
                   &TForm1::cxGrid1DBTableView1SelectionChanged);
    connectGuarded(cxGrid1DBTableView1, &GridView::mousePressed, this, dialogs,
                   &TForm1::cxGrid1DBTableView1MouseDown);
    connectGuarded(cxGrid1DBTableView1, &GridView::mouseMoved, this, dialogs,
                   &TForm1::cxGrid1DBTableView1MouseMove);
    createPopupMenu();

    // Tab order: the grid, the filter bar's controls, the navigator's buttons, the tree, then
    // the tool panel's controls.
    QWidget *previous = cxGrid1DBTableView1;
    const auto follows = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (QWidget *child : filterBar->findChildren<QWidget *>())
        if (child->focusPolicy() & Qt::TabFocus)
            follows(child);
    for (QWidget *child : cxNavigator1->findChildren<QWidget *>())
        if (child->focusPolicy() & Qt::TabFocus)
            follows(child);
    for (QWidget *control : {static_cast<QWidget *>(cxTreeView1), static_cast<QWidget *>(Button1),
                             static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2),
                             static_cast<QWidget *>(Button2), static_cast<QWidget *>(Button3)})
        follows(control);
    cxGrid1DBTableView1->setFocus();

    layoutControls();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxTreeView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool clickKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
        if (clickKey && !(key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))) {
            // The node with the keyboard focus is the one clicked; a click selects it first.
            const QModelIndex current = cxTreeView1->currentIndex();
            if (current.isValid())
                cxTreeView1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
            m_environment.dialogs->guarded([this] { cxTreeView1Click(); });
            return true;
        }
    }
    if (watched == cxTreeView1->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // After the tree has handled the release, so that its selection is final.
        QMetaObject::invokeMethod(
                this, [this] { m_environment.dialogs->guarded([this] { cxTreeView1Click(); }); },
                Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm1::event(QEvent *event)
{
    // The window's repaint (of every widget in it that changed) comes as an update request.
    if (event->type() == QEvent::UpdateRequest) {
        if (m_holdPaints && thread()->loopLevel() == m_pumpLoopLevel) {
            m_paintHeld = true;
            return true;
        }
        m_sinceLastPaint.start();
    }
    return QWidget::event(event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TForm1::layoutControls()
{
    // Docking as laid out at 96 DPI: the panel on top, the status bar and the navigator at
    // the bottom, the tree on the left, the grid in the rest; docked controls with margins keep
    // 3 pixels free on each side.
    const int w = width();
    const int h = height();
    constexpr int m = 3;
    Panel1->setGeometry(0, 0, w, 38);
    int x = m;
    for (QWidget *control : {static_cast<QWidget *>(Button2), static_cast<QWidget *>(Button3),
                             static_cast<QWidget *>(Button1), static_cast<QWidget *>(CheckBox1),
                             static_cast<QWidget *>(CheckBox2)}) {
        const int controlWidth = control == CheckBox1 ? 197 : control == CheckBox2 ? 130 : 80;
        control->setGeometry(x, m, controlWidth, 32);
        x += controlWidth + 2 * m;
    }
    StatusBar1->setGeometry(0, h - 19, w, 19);
    const int navigatorTop = h - 19 - m - 25;
    cxNavigator1->setGeometry(m, navigatorTop, qMax(0, w - 2 * m), 25);
    const int top = 38;
    const int bottom = navigatorTop - m;
    const int areaHeight = qMax(0, bottom - top);
    const int treeWidth = qMin(m_treeWidth, qMax(0, w - 2 * m - 7));
    cxTreeView1->setGeometry(m, top + m, treeWidth, qMax(0, areaHeight - 2 * m));
    const int splitterLeft = m + treeWidth + m;
    Splitter1->setGeometry(splitterLeft, top, 7, areaHeight);
    const int gridLeft = splitterLeft + 7 + m;
    cxGrid1->setGeometry(gridLeft, top + m, qMax(0, w - gridLeft - m), qMax(0, areaHeight - 2 * m));
}

void TForm1::CreateWindowHandle()
{
    // The window takes drops for as long as it exists; its controls do not, so a drop anywhere
    // on it reaches the window.
    setAcceptDrops(true);
}

void TForm1::DestroyWindowHandle()
{
    setAcceptDrops(false);
    // The placement is saved whenever the window goes; a settings file that refuses shows
    // the error box, and the window goes all the same.
    if (!m_placementSavedAtClose)
        m_environment.dialogs->guarded([this] { PJWdwState1->save(); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closing the main window ends the program, and once the event loop has ended no error
    // box can show: the placement is saved now, while it still can. A drop that runs stops, so
    // that the program ends as soon as it has written what the drop took in.
    if (event->isAccepted()) {
        ++m_closes;
        stopDrops();
        m_placementSavedAtClose = true;
        m_environment.dialogs->guarded([this] { PJWdwState1->save(); });
    }
}

void TForm1::FormCreate()
{
    StatusBar1->setPanelText(2, VersionText());
    const QString path = listFilePath();
    if (QFileInfo(path).isFile()) {
        const ListFileFormat::ReadEnd end = dxMemData1->LoadFromBinaryFile(path);
        // Every row's folders in table order, then the last row current, which is where the
        // next entry goes in. The rows are read without moving the cursor through them, which
        // would tell the grid of every row; where the tree fails, the cursor stays on the row
        // it failed at, as a walk with the cursor would leave it.
        // Rows of one folder follow each other in a list that drops wrote: after the first of
        // them the folder's pieces are in the tree, and the others need not be read as text.
        int index = 0;
        QByteArrayView lastFolder;
        bool lastHasFolder = false;
        try {
            dxMemData1->rows().forEach([&](const ListRow *row) {
                const QByteArrayView name = row->fileName;
                const QByteArrayView folder = name.first(name.lastIndexOf('/') + 1);
                if (!row->hasFileName || !lastHasFolder || folder != lastFolder) {
                    AddToTree(TdxMemData::fileNameText(row));
                    lastFolder = folder;
                    lastHasFolder = row->hasFileName;
                }
                ++index;
            });
        } catch (...) {
            dxMemData1->setCurrentIndex(index);
            throw;
        }
        dxMemData1->last();
        // What was read stays in the table only: the file keeps what is left of the list until
        // the next drop writes the table.
        if (end != ListFileFormat::ReadEnd::Whole)
            m_environment.dialogs->reportError(
                    ListFileFormat::unfinishedText(dxMemData1->recordCount()),
                    PathText::forDisplay(path));
    }
    // The match-all filter; it also fills the totals.
    SetFilterValue(QStringLiteral("%"));
}

void TForm1::comeToFront(const QByteArray &activationToken)
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    // Qt's Wayland client hands the token to the compositor with the request; on X11 the
    // window manager decides.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    activateWindow();
}

void TForm1::SaveListFile()
{
    dxMemData1->SaveToBinaryFile(listFilePath());
    Q_EMIT listFileSaved();
}

void TForm1::AddToTree(const QString &path)
{
    m_tree->AddToTree(path);
}

void TForm1::ClearTree()
{
    m_tree->ClearTree();
    // No node stays selected; the filter in force is left alone.
    cxTreeView1->selectionModel()->clear();
}

QString TForm1::listFilePath() const
{
    return QDir(m_environment.programDir).filePath(QStringLiteral("Tamberlink.dat"));
}

QString TForm1::settingsFilePath() const
{
    return QDir(m_environment.programDir).filePath(QStringLiteral("Tamberlink.ini"));
}

QString TForm1::VersionText()
{
    return StatusText::versionText();
}

void TForm1::ShowTotals(const QString &message)
{
    StatusBar1->setTotals(m_controller->rowCount(), m_controller->selectedCount(), message);
}

void TForm1::cxGrid1DBTableView1SelectionChanged()
{
    ShowTotals(QString());
}

void TForm1::pumpEvents()
{
    // Handling the queue at every entry would cost more than the entry; every few
    // milliseconds keeps input and further drops just as prompt. The rename pumps the same way.
    if (!pumpDue())
        return;
    const bool outerHolds = std::exchange(
            m_holdPaints,
            m_sinceLastPaint.isValid() && m_sinceLastPaint.elapsed() < m_paintIntervalMs);
    const int outerLevel = std::exchange(m_pumpLoopLevel, thread()->loopLevel());
    // Posted events first: a nested processEvents() of the event dispatcher leaves events that
    // were already queued (a drop, a click) until something new is posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    m_holdPaints = outerHolds;
    m_pumpLoopLevel = outerLevel;
    if (m_paintHeld) {
        // Asked for again: it comes at the first pump that may repaint, or from the event
        // loop once the drop or the rename is over.
        m_paintHeld = false;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    m_sinceLastPump.start();
}

bool TForm1::pumpDue() const
{
    return m_pumpIntervalMs <= 0 || !m_sinceLastPump.isValid()
            || m_sinceLastPump.elapsed() >= m_pumpIntervalMs;
}

void TForm1::Button1Click()
{
    dxMemData1->close();
    dxMemData1->open();
    ClearTree();
    ShowTotals(QStringLiteral("List Cleared!"));
}
