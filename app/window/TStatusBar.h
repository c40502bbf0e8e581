// The status bar StatusBar1: three text panels; the last one takes the rest of the width.
// While a drop runs, a stop control shows at the start of the second panel.
#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractButton;

class TStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusBar(QWidget *parent = nullptr);

    static constexpr int PanelCount = 3;
    // Declared widths; the last panel's has no effect.
    static constexpr int PanelWidths[PanelCount] = {250, 250, 50};

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    // The text with details, one line each, that the panel's tooltip and accessible description
    // show. Whatever sets the panel's text next (the totals too) takes them away, so they never
    // describe anything but the text beside them.
    void setPanelText(int panel, const QString &text, const QStringList &details);
    // The details, a line each; empty when the panel has none.
    QString panelDetails(int panel) const;
    // Panel 0's totals line; the text is made when it is read or painted, so that a drop can
    // report every entry without building a string nobody sees.
    void setTotals(int inView, int selected, const QString &message);
    QRect panelRect(int panel) const;
    // Where the panel's text is drawn, inside its rectangle.
    QRect panelTextRect(int panel) const;
    // What a hover over the panel shows: its details, or its whole text where the panel is too
    // narrow for it; empty for nothing.
    QString panelToolTip(int panel) const;

    // The stop control, hidden until shown; a click emits stopClicked().
    void setStopVisible(bool visible);
    QAbstractButton *stopControl() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void stopClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void schedulePaint();
    // Screen readers hear of a change once the events waiting now are handled, as the eye sees
    // it at the next paint: a drop that reports every entry is heard with its last text.
    void scheduleAnnouncement();
    void announceChanges();
    void placeStopControl();

    QStringList m_texts;
    QList<QStringList> m_details;
    struct Totals
    {
        int inView = 0;
        int selected = 0;
        QString message;
    };
    std::optional<Totals> m_totals; // panel 0 shows these while set
    bool m_paintPending = false;
    // What screen readers were last told each panel shows, with its details.
    QStringList m_announced;
    QList<QStringList> m_announcedDetails;
    bool m_announcementPending = false;
    QAbstractButton *m_stop = nullptr;
};
