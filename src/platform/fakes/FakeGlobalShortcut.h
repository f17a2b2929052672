#pragma once

#include "platform/GlobalShortcut.h"

#include <optional>
#include <utility>

// A shortcut held in memory for tests: press() stands for the user pressing the bound combination.
class FakeGlobalShortcut final : public GlobalShortcut
{
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

    QString backendName() const override { return QStringLiteral("fake"); }
    bool bind(int key, int modifiers) override
    {
        m_bound = std::make_pair(key, modifiers);
        ++m_binds;
        return m_accepting;
    }
    void unbind() override { m_bound.reset(); }

    // The bound key and modifiers, if any.
    std::optional<std::pair<int, int>> bound() const { return m_bound; }
    int bindCount() const { return m_binds; }
    void setAccepting(bool accepting) { m_accepting = accepting; }
    void press()
    {
        if (m_bound)
            Q_EMIT activated();
    }

private:
    std::optional<std::pair<int, int>> m_bound;
    int m_binds = 0;
    bool m_accepting = true;
};
