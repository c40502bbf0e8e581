// The status bar StatusBar1: three text panels; the last one takes the rest of the width.
#pragma once

#include <QStringList>
#include <QWidget>

class TStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusBar(QWidget *parent = nullptr);

    static constexpr int PanelCount = 3;
    // Declared widths; the last panel's has no effect.
    static constexpr int PanelWidths[PanelCount] = {250, 250, 50};

    QString panelText(int panel) const { return m_texts.value(panel); }
    // Only stores the text and schedules a repaint of that panel: cheap enough to call for
    // every entry of a drop.
    void setPanelText(int panel, const QString &text);
    QRect panelRect(int panel) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_texts;
};
