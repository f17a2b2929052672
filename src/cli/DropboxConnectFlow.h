#pragma once

#include <QTextStream>

class CliSession;
class Keychain;

// `pendulo dropbox connect` without a token: the authorisation code flow on the command line. The
// program prints Dropbox's authorisation page and opens it in the browser; then either it waits for the
// browser's return ("penduloapp://dropbox?code=...", handed over by the start of `pendulo` that the
// browser makes, through the single-instance channel), or, with --code, it reads the code that
// Dropbox's page shows from standard input. The Dropbox service exchanges the code; the tokens go to the
// keychain and the sync method becomes Dropbox.
namespace DropboxConnectFlow {

// How long `connect` waits for the browser's return.
constexpr int ReturnTimeoutSeconds = 600;

int connectThroughBrowser(CliSession &session, Keychain &keychain);
int connectWithPastedCode(CliSession &session, Keychain &keychain, QTextStream &input);

} // namespace DropboxConnectFlow
