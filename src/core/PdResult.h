#pragma once

#include "core/PdError.h"

#include <optional>
#include <utility>

// The outcome of a fallible operation: its value, or the PdError that kept it from one. Read value()
// only after checking ok() (or the bool conversion); error() of a success is "no error".
template <class T> class [[nodiscard]] PdResult
{
public:
    PdResult(T value)
        : m_value(std::move(value))
    {}
    PdResult(PdError error)
        : m_error(std::move(error))
    {
        Q_ASSERT(m_error.isError());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const &
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T &value() &
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T &&value() &&
    {
        Q_ASSERT(ok());
        return std::move(*m_value);
    }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    T valueOr(T fallback) const & { return ok() ? *m_value : std::move(fallback); }

    const PdError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    PdError m_error;
};

// The outcome of a fallible operation without a value.
template <> class [[nodiscard]] PdResult<void>
{
public:
    PdResult() = default;
    PdResult(PdError error)
        : m_error(std::move(error))
    {}

    static PdResult success() { return {}; }

    bool ok() const { return !m_error.isError(); }
    explicit operator bool() const { return ok(); }
    const PdError &error() const { return m_error; }

private:
    PdError m_error;
};
