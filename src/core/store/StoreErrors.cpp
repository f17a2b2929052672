/*
 * Turns SQLite failures into the store's errors. openFailure picks the message by result code,
 * testing in order for a damaged file, a full disk, an unwritable folder or file, and finally a
 * generic failure that carries SQLite's detail. codeFor classifies exceptions from reads and
 * writes. combineValidationErrors keeps combined validation errors one level deep.
 */
#include "core/store/StoreErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace StoreErrors {

PdError openFailure(const QString &filePath, int sqliteCode, const QString &detail)
{
    const QString file = QDir::toNativeSeparators(filePath);
    const QString folder = QDir::toNativeSeparators(QFileInfo(filePath).absolutePath());
    switch (sqliteCode) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return PdError::make(domain, Damaged,
                             QCoreApplication::translate("StoreErrors", "The store file “%1” is damaged: %2")
                                 .arg(file, detail));
    default:
        break;
    }
    // A full disk often shows as an I/O error (SQLite cannot make its shared-memory file).
    const bool nearlyFull = QStorageInfo(folder).bytesAvailable() < 64 * 1024;
    // For example, SQLITE_CANTOPEN with 10 KiB free is reported as no space rather than as a
    // permission problem.
    if (sqliteCode == SQLITE_FULL ||
        ((sqliteCode == SQLITE_IOERR || sqliteCode == SQLITE_CANTOPEN) && nearlyFull))
        return PdError::make(
            domain, CannotOpen,
            QCoreApplication::translate("StoreErrors",
                                        "The store file “%1” could not be opened: no space left on the "
                                        "device of %2.")
                .arg(file, folder));
    // SQLite writes companion files next to the store even to read it.
    const QFileInfo folderInfo(folder);
    if (sqliteCode == SQLITE_READONLY || sqliteCode == SQLITE_CANTOPEN || sqliteCode == SQLITE_PERM ||
        sqliteCode == SQLITE_IOERR) {
        const QFileInfo fileInfo(filePath);
        // For a file that does not exist yet, only the folder's permission decides this case.
        if (!folderInfo.isWritable() || (fileInfo.exists() && !fileInfo.isWritable()))
            return PdError::make(
                domain, CannotOpen,
                QCoreApplication::translate("StoreErrors",
                                            "The store file “%1” could not be opened: cannot write to %2.")
                    .arg(file, folder));
    }
    return PdError::make(
        domain, CannotOpen,
        QCoreApplication::translate("StoreErrors", "The store file “%1” could not be opened: %2")
            .arg(file, detail));
}

Code codeFor(const std::exception &failure, Code otherwise)
{
    const auto *sqliteFailure = dynamic_cast<const SQLite::Exception *>(&failure);
    if (!sqliteFailure)
        return otherwise;
    // Masks off the extended-code bits, so an extended corrupt code such as SQLITE_CORRUPT_VTAB
    // still counts as Damaged.
    const int primary = sqliteFailure->getErrorCode() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Damaged : otherwise;
}

PdError combineValidationErrors(const PdError &newError, const PdError &pending)
{
    PdError combined =
        PdError::make(validationDomain, multipleValidationErrorsCode,
                      QCoreApplication::translate("StoreErrors", "Multiple validation errors occurred."));
    combined.detailedErrors.append(newError);
    // With pending X and new Y the result holds [Y, X]; combining Z next gives [Z, Y, X] rather
    // than a nested error. A combined newError is appended as it is, without being flattened.
    if (pending.domain == validationDomain && pending.code == multipleValidationErrorsCode)
        combined.detailedErrors.append(pending.detailedErrors);
    else
        combined.detailedErrors.append(pending);
    return combined;
}

} // namespace StoreErrors
