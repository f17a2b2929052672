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
    // By value, so that a result used once (`for (x : fetch().value())`) outlives the loop.
    T value() &&
    {
        Q_ASSERT(ok());
        return std::move(*m_value);
    }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    T operator*() && { return std::move(*this).value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    T valueOr(T fallback) const & { return ok() ? *m_value : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*m_value) : std::move(fallback); }
    // The value, or an empty one with the error handed to `error` (if given): for callers that report
    // through an out-parameter.
    T valueReportingTo(PdError *error) &&
    {
        if (ok())
            return std::move(*m_value);
        if (error)
            *error = m_error;
        return T{};
    }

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
