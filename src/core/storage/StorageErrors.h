/*
 * Builds the PdError values reported when the store's folder or file is of the wrong kind, cannot
 * be made, moved or copied, fails to migrate or fails to initialize. Each error pairs a fixed
 * domain string with a numeric code and a text. The texts go through QCoreApplication::translate
 * under the "StorageErrors" context, and the offending path is put in place of %1.
 */
#pragma once

#include "core/PdError.h"

#include <QCoreApplication>

// The errors of locating, opening and migrating the store, with their domains, codes and texts.
namespace StorageErrors {

inline const QString storeDomain = QStringLiteral("PD_STORE_ERROR");
inline const QString migrationDomain = QStringLiteral("Pendulo");
inline const QString applicationDomain = QStringLiteral("YOUR_ERROR_DOMAIN");
// File-system failures (creating, moving or copying folders and files).
inline const QString fileDomain = QStringLiteral("PD_FILE_ERROR");

// Codes are unique only within a domain: 101 is used here under storeDomain and again as
// folderIsFileCode under applicationDomain. Code that tells these errors apart must compare the
// domain as well as the code.
constexpr int storeIsFolderCode = 101;
constexpr int dbFolderIsFileCode = 102;
constexpr int migrationCode = 8001;
constexpr int folderIsFileCode = 101;
constexpr int storeNotInitializedCode = 9999;

// These values become the PdError code under fileDomain, so renumbering them changes the codes
// that callers see.
enum FileErrorCode
{
    CreateFolderFailed = 1,
    MoveFailed = 2,
    CopyFailed = 3
};

inline PdError storeIsFolder(const QString &storePath)
{
    return PdError::make(
        storeDomain, storeIsFolderCode,
        QCoreApplication::translate("StorageErrors",
                                    "Expected a file to store application data, found a directory (%1).")
            .arg(storePath));
}

inline PdError dbFolderIsFile(const QString &dbPath)
{
    return PdError::make(
        storeDomain, dbFolderIsFileCode,
        QCoreApplication::translate("StorageErrors",
                                    "Expected a directory to store application data, found a file (%1).")
            .arg(dbPath));
}

// The description is passed through as given, without translation, so the caller supplies the
// final text.
inline PdError migration(const QString &description)
{
    return PdError::make(migrationDomain, migrationCode, description);
}

inline PdError folderIsFile(const QString &dbPath)
{
    return PdError::make(
        applicationDomain, folderIsFileCode,
        QCoreApplication::translate("StorageErrors",
                                    "Expected a folder to store application data, found a file (%1).")
            .arg(dbPath));
}

// Unlike the other builders, this passes a second translated text to PdError::make along with the
// first.
inline PdError storeNotInitialized()
{
    return PdError::make(
        applicationDomain, storeNotInitializedCode,
        QCoreApplication::translate("StorageErrors", "Failed to initialize the store"),
        QCoreApplication::translate("StorageErrors", "There was an error building up the data file."));
}

// The enum value converts straight to the int code.
inline PdError file(FileErrorCode code, const QString &description)
{
    return PdError::make(fileDomain, code, description);
}

} // namespace StorageErrors
