// halvetra-keyring.so: the system keyring through QtKeychain.
#include "connect/keyring_module.h"

#include <QEventLoop>
#include <QObject>

#include <qt6keychain/keychain.h>

namespace {

// Implements the keyring interface with one QtKeychain job per call, made on the stack and bound
// to the service name given at creation.
class TKeychainBackend : public IKeyringBackend
{
public:
    explicit TKeychainBackend(QString service) : fService(std::move(service)) {}

    TResult Read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(fService);
        job.setKey(key);
        run(job);
        TResult result = outcome(job);
        if (result.Status == TStatus::Ok)
            result.Text = job.textData();
        return result;
    }

    TResult Write(const QString& key, const QString& password) override
    {
        QKeychain::WritePasswordJob job(fService);
        job.setKey(key);
        job.setTextData(password);
        run(job);
        return outcome(job);
    }

    TResult Remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(fService);
        job.setKey(key);
        run(job);
        return outcome(job);
    }

private:
    static void run(QKeychain::Job& job)
    {
        // The job lives on the stack, so it must not delete itself when it finishes.
        job.setAutoDelete(false);
        job.setInsecureFallback(false); // never a plain-text file
        QEventLoop loop;
        // Connected before start() so that finished cannot be missed; the loop takes no user input
        // while it waits.
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // Only Failed carries text: the job's error string.
    static TResult outcome(const QKeychain::Job& job)
    {
        switch (job.error()) {
        case QKeychain::NoError:
            return {TStatus::Ok, {}};
        case QKeychain::EntryNotFound:
            return {TStatus::NotFound, {}};
        case QKeychain::NoBackendAvailable:
            return {TStatus::NoBackend, {}};
        default:
            return {TStatus::Failed, job.errorString()};
        }
    }

    QString fService;
};

} // namespace

// C linkage and default visibility keep the name unmangled and exported for lookup under
// kCreateKeyringBackendSymbol; the caller owns the returned object.
extern "C" __attribute__((visibility("default"))) IKeyringBackend*
HvtCreateKeyringBackend(const QString& service)
{
    return new TKeychainBackend(service);
}
