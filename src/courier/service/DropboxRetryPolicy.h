#pragma once

#include "courier/service/HttpEndpoint.h"

#include <optional>

// When to send a request again that Dropbox turned away for the moment: a 429 (too many requests) waits
// as long as Dropbox asks (the Retry-After header, else "retry_after" in the JSON body), a 503 (and a
// 429 without a hint) waits 2, then 4 seconds. A request is tried at most `maxTries` times, and the waits
// of one request add up to at most `budgetSeconds`; a wait that would go beyond gives up at once.
struct DropboxRetryPolicy
{
    int maxTries = 3;
    int budgetSeconds = 120;
    // How long a second of waiting really takes; tests make it tiny.
    int msPerSecond = 1000;

    // The build's policy, with PENDULO_COURIER_RETRY_MS_PER_SECOND replacing the length of a second.
    static DropboxRetryPolicy fromEnvironment();

    static bool isTransient(const HttpResult &result) { return result.status == 429 || result.status == 503; }
    // The seconds Dropbox asked to wait, when it said.
    static std::optional<int> requestedWait(const HttpResult &result);

    // The wait before try number `triesDone + 1`, after `waitedSeconds` of waiting so far; nothing when
    // the request must not be sent again.
    std::optional<int> nextWait(const HttpResult &result, int triesDone, int waitedSeconds) const;
};
