#pragma once

#include <QString>

// What reading a document gives: its text, or why there is none. Readers never throw
// for a bad file; the caller shows the reason and keeps what the editor held.
struct DocumentText
{
    enum class Error {
        None,
        Missing,          // no file at the path
        Unreadable,       // a folder, no permission, a read error
        TooLarge,         // the file, or what it unpacks to, passes the size limit
        Inflated,         // a package unpacks to far more than its size can honestly hold
        Binary,           // bytes that are no text in any encoding we read
        Damaged,          // not a valid file of its kind
        Password,         // a PDF locked by a password
        NeedsOfficeSuite, // .doc/.rtf without LibreOffice installed
        ConversionFailed, // LibreOffice ran but gave no text
        Cancelled,        // the user stopped the open
    };

    QString text;
    Error error = Error::None;

    bool ok() const { return error == Error::None; }
    static DocumentText success(QString text) { return {std::move(text), Error::None}; }
    static DocumentText failure(Error error) { return {QString(), error}; }
};
