/*
 * Edits a FilterCriteria as a tree of widgets: a root group editor holding condition rows and
 * nested group editors, each group with its own AND/OR box. Every editor gets the same change
 * callback, which the dialog uses to enable OK only while no row is invalid. group() and
 * condition() read the tree back into a FilterGroup. accept refuses and moves the focus to the
 * first invalid editor; otherwise it stores the built criteria switched on, or cleared when
 * nothing is left.
 */
#include "grid/FilterBuilderDialog.h"

#include "filter/FilterItem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

// A condition row keeps the value it was loaded with (and its display text, such as the tree's
// "TreeViewFilter") for as long as the user leaves that value alone: the editor then shows the
// display text in place of the value, so a pattern hidden behind a display text stays hidden.
// Editing the value, changing the column, or switching to an operator that takes another kind
// of value (one value, two bounds, a list) drops both, and the row's editors give the value.

namespace {

// None: blank tests with no value; Single: one editor; Pair: two bounds; List: one value a line.
// Both the editors shown and the form of the built value follow it.
enum class ValueKind { None, Single, Pair, List };

// Every operator not named here counts as Single, e.g. Equal, Less and Like.
ValueKind valueKindOf(FilterOperator op)
{
    switch (op) {
    case FilterOperator::IsBlank:
    case FilterOperator::IsNotBlank:
        return ValueKind::None;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        return ValueKind::Pair;
    case FilterOperator::InList:
    case FilterOperator::NotInList:
        return ValueKind::List;
    default:
        return ValueKind::Single;
    }
}

// The order of the operator box.
constexpr FilterOperator BuilderOperators[] = {
        FilterOperator::Equal,      FilterOperator::NotEqual,  FilterOperator::Less,
        FilterOperator::LessEqual,  FilterOperator::Greater,   FilterOperator::GreaterEqual,
        FilterOperator::Like,       FilterOperator::NotLike,   FilterOperator::IsBlank,
        FilterOperator::IsNotBlank, FilterOperator::Between,   FilterOperator::NotBetween,
        FilterOperator::InList,     FilterOperator::NotInList,
};

// The only columns a row offers.
constexpr FilterColumn BuilderColumns[] = {FilterColumn::FileName, FilterColumn::Attributes};

// A list gives one text an item and any other valid value one text; an invalid value gives none.
// E.g. QVariantList {3, 7} gives "3" and "7".
QStringList listOf(const QVariant &value)
{
    const int type = value.typeId();
    QStringList texts;
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        for (const QVariant &item : value.toList())
            texts.append(item.toString());
    } else if (value.isValid()) {
        texts.append(value.toString());
    }
    return texts;
}

// Spaces around the number are ignored: " 12 " gives 12, while "1.5" or "" gives nullopt.
std::optional<qint32> attributesValue(const QString &text)
{
    bool ok = false;
    const qint32 number = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// File names keep the text as typed, even empty; an attribute text that is no whole number becomes
// an invalid QVariant, and firstInvalidEditor keeps such a row from being accepted.
QVariant valueFromText(FilterColumn column, const QString &text)
{
    if (column == FilterColumn::FileName)
        return text;
    const std::optional<qint32> number = attributesValue(text);
    return number ? QVariant(*number) : QVariant();
}

QStringList nonEmptyLines(const QString &text)
{
    // Splits on newlines only, so "a\n\nb\n" gives "a" and "b", and a line of spaces stays a
    // value.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.isEmpty(); });
    return lines;
}

void markInvalid(QWidget *editor, const QString &reason)
{
    const bool invalid = !reason.isEmpty();
    editor->setToolTip(reason);
    // The property remembers the current mark, so the palette is only changed when the state
    // flips; the tooltip follows every call.
    if (editor->property("invalid").toBool() == invalid)
        return;
    editor->setProperty("invalid", invalid);
    if (invalid) {
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, QColor(255, 220, 220));
        editor->setPalette(palette);
    } else {
        // An empty palette drops the red base, and the editor takes its colours from its parent
        // again.
        editor->setPalette(QPalette());
    }
}

} // namespace

// --- One condition -------------------------------------------------------------------------

class FilterBuilderConditionEditor : public QWidget
{
public:
    // changed is called after each validation, so the owner can react to every edit.
    FilterBuilderConditionEditor(const FilterCondition &condition, std::function<void()> changed,
                                 QWidget *parent);

    FilterCondition condition() const;
    bool isValid() const { return firstInvalidEditor() == nullptr; }
    QWidget *firstInvalidEditor() const;
    QToolButton *removeButton() const { return m_remove; }
    QWidget *valueEditor() const { return m_value; }

private:
    FilterColumn column() const { return FilterColumn(m_column->currentData().toInt()); }
    FilterOperator op() const { return FilterOperator(m_operator->currentData().toInt()); }
    // The display text is only shown while the row keeps its original value and that value has
    // one.
    bool showsDisplayText() const { return m_keepsOriginal && !m_original.displayText.isEmpty(); }
    QStringList editorTexts() const;
    void setEditorTexts(ValueKind kind, const QStringList &texts);
    void leaveOriginal(bool clearEditors);
    void columnChanged();
    void operatorChanged();
    void valueEdited();
    void updateEditors();
    void validate();

    QComboBox *m_column;
    QComboBox *m_operator;
    QLineEdit *m_value;
    QLabel *m_and;
    QLineEdit *m_value2;
    QPlainTextEdit *m_list;
    QToolButton *m_remove;

    FilterCondition m_original;
    bool m_keepsOriginal = false;
    // Unchanged when the operator becomes a blank test, so Between, then "is blank", then Between
    // again still shows both bounds.
    ValueKind m_editorKind = ValueKind::Single; // the kind of value the editors hold
    // Set while the code fills the editors, so their change signals are not taken for the user's
    // edits.
    bool m_updating = false;
    std::function<void()> m_changed;
};

FilterBuilderConditionEditor::FilterBuilderConditionEditor(const FilterCondition &condition,
                                                           std::function<void()> changed,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_column(new QComboBox(this))
    , m_operator(new QComboBox(this))
    , m_value(new QLineEdit(this))
    , m_and(new QLabel(QStringLiteral("and"), this))
    , m_value2(new QLineEdit(this))
    , m_list(new QPlainTextEdit(this))
    , m_remove(new QToolButton(this))
    , m_original(condition)
    , m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("FilterBuilderCondition"));
    m_column->setObjectName(QStringLiteral("FilterBuilderColumn"));
    m_operator->setObjectName(QStringLiteral("FilterBuilderOperator"));
    m_value->setObjectName(QStringLiteral("FilterBuilderValue"));
    m_value2->setObjectName(QStringLiteral("FilterBuilderValue2"));
    m_list->setObjectName(QStringLiteral("FilterBuilderValueList"));
    m_list->setPlaceholderText(QStringLiteral("One value a line"));
    m_list->setTabChangesFocus(true);
    // Three lines high, plus the frame and some room.
    m_list->setFixedHeight(m_list->fontMetrics().lineSpacing() * 3 + 2 * m_list->frameWidth() + 8);
    m_remove->setObjectName(QStringLiteral("FilterBuilderRemoveCondition"));
    m_remove->setText(QStringLiteral("Remove"));
    m_remove->setAutoRaise(true);

    for (const FilterColumn column : BuilderColumns)
        m_column->addItem(filterColumnName(column), int(column));
    for (const FilterOperator op : BuilderOperators)
        m_operator->addItem(FilterBuilderDialog::operatorText(op), int(op));
    m_column->setCurrentIndex(m_column->findData(int(condition.column)));
    m_operator->setCurrentIndex(m_operator->findData(int(condition.op)));

    // A blank test carries no value worth keeping.
    m_editorKind = valueKindOf(condition.op);
    m_keepsOriginal = m_editorKind != ValueKind::None;
    // The display text goes into the first editor in italics; updateEditors then shows that one
    // editor whatever the kind.
    if (showsDisplayText()) {
        m_updating = true;
        m_value->setText(condition.displayText);
        m_updating = false;
        QFont font = m_value->font();
        font.setItalic(true);
        m_value->setFont(font);
    } else if (m_editorKind != ValueKind::None) {
        // E.g. Between with {1, 5} loads "1" and "5" into the two bound editors.
        setEditorTexts(m_editorKind, listOf(condition.value));
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_column);
    layout->addWidget(m_operator);
    layout->addWidget(m_value, 1);
    layout->addWidget(m_and);
    layout->addWidget(m_value2, 1);
    layout->addWidget(m_list, 1);
    // Takes the room of the value editors while none is shown, so the combo boxes keep their
    // width.
    layout->addStretch(0);
    layout->addWidget(m_remove);

    connect(m_column, &QComboBox::currentIndexChanged, this, [this] { columnChanged(); });
    connect(m_operator, &QComboBox::currentIndexChanged, this, [this] { operatorChanged(); });
    connect(m_value, &QLineEdit::textChanged, this, [this] { valueEdited(); });
    connect(m_value2, &QLineEdit::textChanged, this, [this] { valueEdited(); });
    connect(m_list, &QPlainTextEdit::textChanged, this, [this] { valueEdited(); });

    // validate already calls the change callback here, before the dialog has its root;
    // updateOkButton checks for that.
    updateEditors();
    validate();
}

QStringList FilterBuilderConditionEditor::editorTexts() const
{
    switch (m_editorKind) {
    case ValueKind::None:
        return {};
    case ValueKind::Single:
        return {m_value->text()};
    case ValueKind::Pair:
        return {m_value->text(), m_value2->text()};
    case ValueKind::List:
        // Empty lines are no values and are dropped.
        return nonEmptyLines(m_list->toPlainText());
    }
    return {};
}

void FilterBuilderConditionEditor::setEditorTexts(ValueKind kind, const QStringList &texts)
{
    m_updating = true;
    // value() gives an empty string past the end, so an empty list clears every editor.
    m_value->setText(kind == ValueKind::Single || kind == ValueKind::Pair ? texts.value(0)
                                                                          : QString());
    m_value2->setText(kind == ValueKind::Pair ? texts.value(1) : QString());
    m_list->setPlainText(kind == ValueKind::List ? texts.join(QLatin1Char('\n')) : QString());
    m_updating = false;
}

void FilterBuilderConditionEditor::leaveOriginal(bool clearEditors)
{
    // Once left, the original value is never taken up again.
    if (!m_keepsOriginal)
        return;
    const bool hadDisplayText = showsDisplayText();
    m_keepsOriginal = false;
    if (hadDisplayText) {
        // Back to the normal font from the italics of the display text.
        m_value->setFont(QFont());
        // The editor held the display text, not the value; the value stays unseen.
        if (clearEditors)
            setEditorTexts(m_editorKind, {});
    }
}

void FilterBuilderConditionEditor::columnChanged()
{
    // Texts typed for one column stay for the other (and are checked against it), except a
    // display text, which is no value at all.
    leaveOriginal(true);
    updateEditors();
    validate();
}

void FilterBuilderConditionEditor::operatorChanged()
{
    const ValueKind kind = valueKindOf(op());
    // Switching to a blank test or to an operator of the same kind keeps the editors and the
    // original; e.g. "equals" to "like" still keeps a display text.
    if (kind != ValueKind::None && kind != m_editorKind) {
        const bool hadDisplayText = showsDisplayText();
        // Texts move to the new kind: a single "5" switched to Between gives "5" and an empty
        // bound, a pair switched to a list gives two lines. A display text carries nothing over.
        const QStringList texts = hadDisplayText ? QStringList() : editorTexts();
        leaveOriginal(false);
        m_editorKind = kind;
        setEditorTexts(kind, texts);
    }
    updateEditors();
    validate();
}

void FilterBuilderConditionEditor::valueEdited()
{
    // Changes made by setEditorTexts are no edits.
    if (m_updating)
        return;
    // Whatever is in the editor now is the value, also when it started as a display text.
    leaveOriginal(false);
    updateEditors();
    validate();
}

void FilterBuilderConditionEditor::updateEditors()
{
    const ValueKind kind = valueKindOf(op());
    const bool displayText = showsDisplayText();
    // The first editor also carries the display text, whatever the kind.
    m_value->setVisible(kind != ValueKind::None
                        && (displayText || kind == ValueKind::Single || kind == ValueKind::Pair));
    m_and->setVisible(kind == ValueKind::Pair && !displayText);
    m_value2->setVisible(kind == ValueKind::Pair && !displayText);
    m_list->setVisible(kind == ValueKind::List && !displayText);
}

QWidget *FilterBuilderConditionEditor::firstInvalidEditor() const
{
    const ValueKind kind = valueKindOf(op());
    // A kept original and a blank test are always valid.
    if (m_keepsOriginal || kind == ValueKind::None)
        return nullptr;
    // File names take any text in one or two editors, even empty; only a list needs at least one
    // line.
    const bool numbers = column() == FilterColumn::Attributes;
    switch (kind) {
    case ValueKind::None:
        break;
    case ValueKind::Single:
        // The first failing editor is returned, so the mark and the focus land on it.
        if (numbers && !attributesValue(m_value->text()))
            return m_value;
        break;
    case ValueKind::Pair:
        if (numbers && !attributesValue(m_value->text()))
            return m_value;
        if (numbers && !attributesValue(m_value2->text()))
            return m_value2;
        break;
    case ValueKind::List: {
        const QStringList lines = nonEmptyLines(m_list->toPlainText());
        if (lines.isEmpty())
            return m_list;
        for (const QString &line : lines) {
            if (numbers && !attributesValue(line))
                return m_list;
        }
        break;
    }
    }
    return nullptr;
}

void FilterBuilderConditionEditor::validate()
{
    QWidget *invalid = firstInvalidEditor();
    QString reason;
    // The list gets its own message, which differs by column.
    if (invalid == m_list)
        reason = column() == FilterColumn::Attributes
                ? QStringLiteral("Enter whole numbers, one a line")
                : QStringLiteral("Enter at least one value, one a line");
    else if (invalid)
        reason = QStringLiteral("Enter a whole number");
    // One mark a row: the second bound is marked once the first is right.
    for (QWidget *editor : {static_cast<QWidget *>(m_value), static_cast<QWidget *>(m_value2),
                            static_cast<QWidget *>(m_list)})
        markInvalid(editor, editor == invalid ? reason : QString());
    // Called on every validation, also from the constructor.
    if (m_changed)
        m_changed();
}

FilterCondition FilterBuilderConditionEditor::condition() const
{
    FilterCondition result;
    result.column = column();
    result.op = op();
    const ValueKind kind = valueKindOf(result.op);
    if (kind == ValueKind::None)
        return result;
    // A kept original is returned as loaded, even after a switch to another operator of the same
    // kind.
    if (m_keepsOriginal) {
        result.value = m_original.value;
        result.displayText = m_original.displayText;
        return result;
    }
    switch (kind) {
    case ValueKind::None:
        break;
    case ValueKind::Single:
        result.value = valueFromText(result.column, m_value->text());
        break;
    case ValueKind::Pair:
        // A pair is built as a two-item list.
        result.value = QVariantList {valueFromText(result.column, m_value->text()),
                                     valueFromText(result.column, m_value2->text())};
        break;
    case ValueKind::List: {
        QVariantList values;
        for (const QString &line : nonEmptyLines(m_list->toPlainText()))
            values.append(valueFromText(result.column, line));
        result.value = values;
        break;
    }
    }
    return result;
}

// --- A group of conditions ----------------------------------------------------------------

class FilterBuilderGroupEditor : public QFrame
{
public:
    // The root group has no frame, no indent and no "Remove Group" button.
    FilterBuilderGroupEditor(const FilterGroup &group, bool isRoot, std::function<void()> changed,
                             QWidget *parent);

    FilterGroup group() const;
    QWidget *firstInvalidEditor() const;

private:
    void addCondition(const FilterCondition &condition);
    void addGroup(const FilterGroup &group);
    void removeItem(QWidget *item);
    QList<QWidget *> items() const;

    QComboBox *m_boolOperator;
    QWidget *m_items;
    QVBoxLayout *m_itemsLayout;
    std::function<void()> m_changed;
};

FilterBuilderGroupEditor::FilterBuilderGroupEditor(const FilterGroup &group, bool isRoot,
                                                   std::function<void()> changed, QWidget *parent)
    : QFrame(parent)
    , m_boolOperator(new QComboBox(this))
    , m_items(new QWidget(this))
    , m_itemsLayout(new QVBoxLayout(m_items))
    , m_changed(std::move(changed))
{
    setObjectName(isRoot ? QStringLiteral("FilterBuilderRootGroup")
                         : QStringLiteral("FilterBuilderGroup"));
    if (!isRoot)
        setFrameShape(QFrame::StyledPanel);

    m_boolOperator->setObjectName(QStringLiteral("FilterBuilderBoolOperator"));
    m_boolOperator->addItem(QStringLiteral("All of the conditions (AND)"),
                            int(FilterBoolOperator::And));
    m_boolOperator->addItem(QStringLiteral("Any of the conditions (OR)"),
                            int(FilterBoolOperator::Or));
    m_boolOperator->setCurrentIndex(m_boolOperator->findData(int(group.boolOperator)));

    auto *addConditionButton = new QPushButton(QStringLiteral("Add Condition"), this);
    addConditionButton->setObjectName(QStringLiteral("FilterBuilderAddCondition"));
    // Without auto-default, Enter in a value editor does not press "Add Condition".
    addConditionButton->setAutoDefault(false);
    auto *addGroupButton = new QPushButton(QStringLiteral("Add Group"), this);
    addGroupButton->setObjectName(QStringLiteral("FilterBuilderAddGroup"));
    addGroupButton->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Show rows matching"), this));
    top->addWidget(m_boolOperator);
    top->addWidget(addConditionButton);
    top->addWidget(addGroupButton);
    top->addStretch(1);
    if (!isRoot) {
        auto *removeGroupButton = new QPushButton(QStringLiteral("Remove Group"), this);
        removeGroupButton->setObjectName(QStringLiteral("FilterBuilderRemoveGroup"));
        removeGroupButton->setAutoDefault(false);
        top->addWidget(removeGroupButton);
        // The parent group owns the removal, since the item list is its own.
        connect(removeGroupButton, &QPushButton::clicked, this, [this] {
            // A nested group lives in its owner's item widget, so the owning group is the
            // grandparent.
            if (auto *owner = dynamic_cast<FilterBuilderGroupEditor *>(
                        parentWidget() ? parentWidget()->parentWidget() : nullptr))
                owner->removeItem(this);
        });
    }

    m_items->setObjectName(QStringLiteral("FilterBuilderItems"));
    // Nested groups are indented 16 pixels under their parent's items.
    m_itemsLayout->setContentsMargins(isRoot ? 0 : 16, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    if (isRoot)
        layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_items);

    // Rows and groups are built in the group's own order.
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            addCondition(*condition);
        else
            addGroup(*item.group());
    }

    connect(addConditionButton, &QPushButton::clicked, this, [this] {
        addCondition({});
        // The new row is the last item; it gets the focus, ready for typing.
        if (auto *added =
                    dynamic_cast<FilterBuilderConditionEditor *>(items().value(items().size() - 1)))
            added->valueEditor()->setFocus();
        if (m_changed)
            m_changed();
    });
    connect(addGroupButton, &QPushButton::clicked, this, [this] {
        FilterGroup group;
        // A new group starts with one empty condition.
        group.items.emplace_back(FilterCondition());
        addGroup(group);
        if (m_changed)
            m_changed();
    });
}

QList<QWidget *> FilterBuilderGroupEditor::items() const
{
    QList<QWidget *> result;
    // Only widgets count, so a layout entry with no widget is skipped.
    for (int i = 0; i < m_itemsLayout->count(); ++i) {
        if (QWidget *widget = m_itemsLayout->itemAt(i)->widget())
            result.append(widget);
    }
    return result;
}

void FilterBuilderGroupEditor::addCondition(const FilterCondition &condition)
{
    // Each row gets the group's callback, so its edits reach the dialog.
    auto *editor = new FilterBuilderConditionEditor(condition, m_changed, m_items);
    m_itemsLayout->addWidget(editor);
    connect(editor->removeButton(), &QToolButton::clicked, this,
            [this, editor] { removeItem(editor); });
}

void FilterBuilderGroupEditor::addGroup(const FilterGroup &group)
{
    m_itemsLayout->addWidget(new FilterBuilderGroupEditor(group, false, m_changed, m_items));
}

void FilterBuilderGroupEditor::removeItem(QWidget *item)
{
    m_itemsLayout->removeWidget(item);
    // Out of the tree at once, so the item list never shows it again; deleted once the click
    // that asked for it has returned.
    item->hide();
    item->setParent(nullptr);
    item->deleteLater();
    // Called after removal, so the OK button reflects the remaining rows.
    if (m_changed)
        m_changed();
}

FilterGroup FilterBuilderGroupEditor::group() const
{
    FilterGroup result;
    result.boolOperator = FilterBoolOperator(m_boolOperator->currentData().toInt());
    for (QWidget *item : items()) {
        if (auto *condition = dynamic_cast<FilterBuilderConditionEditor *>(item)) {
            result.items.emplace_back(condition->condition());
        } else if (auto *group = dynamic_cast<FilterBuilderGroupEditor *>(item)) {
            FilterGroup nested = group->group();
            // Empty nested groups are dropped; condition rows are always kept.
            if (!nested.isEmpty())
                result.items.emplace_back(std::move(nested));
        }
    }
    return result;
}

QWidget *FilterBuilderGroupEditor::firstInvalidEditor() const
{
    // Searches depth-first in display order; the first hit is what accept focuses.
    for (QWidget *item : items()) {
        QWidget *invalid = nullptr;
        if (auto *condition = dynamic_cast<FilterBuilderConditionEditor *>(item))
            invalid = condition->firstInvalidEditor();
        else if (auto *group = dynamic_cast<FilterBuilderGroupEditor *>(item))
            invalid = group->firstInvalidEditor();
        if (invalid)
            return invalid;
    }
    return nullptr;
}

// --- The dialog ---------------------------------------------------------------------------

FilterBuilderDialog::FilterBuilderDialog(const FilterCriteria &criteria, QWidget *parent)
    : QDialog(parent)
    , m_criteria(criteria)
{
    setObjectName(QStringLiteral("FilterBuilderDialog"));
    setWindowTitle(titleText());

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    // The root's edits all end in updateOkButton, which enables OK only while the whole tree is
    // valid.
    m_root = new FilterBuilderGroupEditor(
            criteria.root(), true, [this] { updateOkButton(); }, content);
    contentLayout->addWidget(m_root);
    // The stretch keeps the groups at the top of the scroll area.
    contentLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("FilterBuilderScroll"));
    // The content follows the scroll area's width, while a tall tree scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("FilterBuilderButtons"));
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Goes to the overridden accept, which can refuse.
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterBuilderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilterBuilderDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    resize(680, 360);
    // The first check that reaches the button, since m_root and m_ok are set only now.
    updateOkButton();
}

QString FilterBuilderDialog::operatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("equals");
    case FilterOperator::NotEqual:
        return QStringLiteral("does not equal");
    case FilterOperator::Less:
        return QStringLiteral("is less than");
    case FilterOperator::LessEqual:
        return QStringLiteral("is less than or equal to");
    case FilterOperator::Greater:
        return QStringLiteral("is greater than");
    case FilterOperator::GreaterEqual:
        return QStringLiteral("is greater than or equal to");
    case FilterOperator::Like:
        return QStringLiteral("like");
    case FilterOperator::NotLike:
        return QStringLiteral("not like");
    case FilterOperator::IsBlank:
        return QStringLiteral("is blank");
    case FilterOperator::IsNotBlank:
        return QStringLiteral("is not blank");
    case FilterOperator::Between:
        return QStringLiteral("is between");
    case FilterOperator::NotBetween:
        return QStringLiteral("is not between");
    case FilterOperator::InList:
        return QStringLiteral("is in list");
    case FilterOperator::NotInList:
        return QStringLiteral("is not in list");
    }
    // Reached only for a value outside the listed operators.
    return QString();
}

bool FilterBuilderDialog::isValid() const
{
    return m_root->firstInvalidEditor() == nullptr;
}

void FilterBuilderDialog::updateOkButton()
{
    // Called while the root group is still being built.
    if (m_ok && m_root)
        m_ok->setEnabled(isValid());
}

void FilterBuilderDialog::accept()
{
    // Refuses while any row is invalid and moves the focus to it.
    if (QWidget *invalid = m_root->firstInvalidEditor()) {
        invalid->setFocus();
        return;
    }
    FilterCriteria built;
    // E.g. removing every row leaves an empty root, and the criteria are cleared; otherwise the
    // result is switched on even if the filter given was off.
    built.root() = m_root->group();
    if (built.isEmpty())
        built.clear();
    else
        built.setActive(true);
    // Stored only here; cancelling leaves the criteria given to the constructor.
    m_criteria = built;
    QDialog::accept();
}
