#pragma once

#include "prefs/PrefPane.h"

// The pane of the "don't sync" method: nothing to set.
class PrefPaneSyncNoneViewController : public PrefPane
{
    Q_OBJECT

public:
    explicit PrefPaneSyncNoneViewController(QWidget *parent = nullptr);

    void loadSettings() override {}
    void saveSettings() override {}
};
