// The process-wide cache of script function descriptions: the server's
// functions (core and module functions), fetched lazily and kept between
// refreshes so that a refresh asks only for names it has not seen, and PHP's
// own built-in functions from the program's resources.
#pragma once

#include "core/hvt_records.h"

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <vector>

class TFunctionCache
{
public:
    static TFunctionCache& instance();

    // The next Refresh asks the server again.
    void Invalidate();
    bool IsStale() const { return fStale; }
    // When stale: one HVT_GetFunctionList(0), one HVT_GetFunctions for the
    // names not cached yet (none when there are none), and functions no
    // longer listed are dropped. Otherwise nothing. A failing call leaves the
    // cache as it was, still stale, and propagates.
    void Refresh();

    // Sorted by name (case-insensitive); no refresh.
    const std::vector<THVTPHPFunction>& ServerFunctions() const { return fServerFunctions; }
    // The built-in list, in resource order; there from the start.
    const std::vector<THVTPHPFunction>& PHPFunctions() const { return fPHPFunctions; }
    // The instance's functions in the server's order. Descriptions not
    // cached are fetched for this answer only; the cache is not changed.
    std::vector<THVTPHPFunction> FunctionsOfInstance(THVTID instanceID) const;

    // "array_chunk(array: Array, size: Integer, preserve_keys: Boolean): Array"
    static QString SignatureText(const THVTPHPFunction& function);
    // The $_HVT entries, then the server's and PHP's function signatures.
    QStringList CompletionList() const;
    static const QStringList& SuperGlobals();

    // A description in the server's JSON form; missing or wrong members give
    // empty texts and the type vtVariant.
    static THVTPHPFunction FromJson(const nlohmann::json& description);

    // An action function is not one of the kernel's own (HVT_...).
    static bool IsActionFunction(const THVTPHPFunction& function);

    // Tests start from a clean, stale cache.
    void ResetForTests();

private:
    TFunctionCache();

    std::vector<THVTPHPFunction> fServerFunctions;
    std::vector<THVTPHPFunction> fPHPFunctions;
    bool fStale = true;
};
