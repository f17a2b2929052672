#pragma once

#include <QWidget>

// One page of the preferences window. A pane fills its controls from the settings, writes pending edits
// back, and may keep the user on it while it holds input that cannot be saved.
class PrefPane : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~PrefPane() override = default;

    // Fills the controls from the settings.
    virtual void loadSettings() = 0;
    // Writes edits that are not yet in the settings.
    virtual void saveSettings() = 0;
    // False keeps the pane on screen (it has told the user why).
    virtual bool canSwap() { return true; }
};
