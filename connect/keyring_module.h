// The system keyring's operations (QtKeychain over the Secret Service) sit in
// a module of their own, halvetra-keyring.so, loaded the first time a
// password is read or kept: the keyring library is not needed to show the
// window, and most starts never touch it. The password store (in the
// program) calls the module through this interface only.
#pragma once

#include <QString>

class IKeyringBackend
{
public:
    enum class TStatus
    {
        Ok,
        NotFound,  // no entry for the key
        NoBackend, // no keyring service answers
        Failed,    // the keyring refused or broke; Text says why
    };
    struct TResult
    {
        TStatus Status = TStatus::Ok;
        QString Text; // the password (Read, Ok) or the keyring's error text
    };

    virtual ~IKeyringBackend() = default;
    // Each runs the keyring's job to its end (a local event loop that takes
    // no user input) and never falls back to a plain-text file.
    virtual TResult Read(const QString& key) = 0;
    virtual TResult Write(const QString& key, const QString& password) = 0;
    virtual TResult Remove(const QString& key) = 0;
};

// The module's one entry point: a backend for the keyring entries of
// `service`, owned by the caller.
using TCreateKeyringBackend = IKeyringBackend* (*)(const QString& service);
inline constexpr char kCreateKeyringBackendSymbol[] = "HvtCreateKeyringBackend";
inline constexpr char kKeyringModule[] = "halvetra-keyring.so";
