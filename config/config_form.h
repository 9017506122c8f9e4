// The generic configuration page: builds controls from the form description
// a module supplies, loads the instance's configuration into them, tracks
// which ones the user changed and writes exactly those back. Its "actions"
// form the test center, whose buttons and sliders run code on the server.
#pragma once

#include "config/property_page.h"
#include "viewkit/view_types.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFormList;

class TfrmPGeneric : public TGenericConfigPage
{
    Q_OBJECT
public:
    enum class TMode
    {
        // The page of an instance: asks the server whether it can search and
        // loads the configuration when first shown.
        Instance,
        // Edits values handed to it (the cell editor of lists): no server
        // calls of its own.
        Values
    };

    // form and defaults are JSON texts. A malformed description raises.
    TfrmPGeneric(QWidget* owner, THVTID instanceID, const QString& form, const QString& defaults,
                 TMode mode = TMode::Instance);
    ~TfrmPGeneric() override;

    void UpdateForm(const QString& form, const QString& defaults) override;
    void LoadConfig(nlohmann::json config);
    // The changed values; raises when a text does not convert.
    nlohmann::json SaveConfig() const;
    void UpdateGUI() override;
    void Apply() override;
    void MessageSink(const THVTMessage& msg) override;
    void SearchSelected(const TPropertiesAndValues& values) override;

    // Runs a button's or slider's code: a special command, a special dialog
    // or PHP run on the server with the test center's values.
    void RunAction(const QString& code);
    // The PHP script that runs `code` with the current test-center values.
    QString ActionScript(const QString& code) const;

    bool IsLoading() const { return fIsLoading; }
    const nlohmann::json& Translations() const;
    // The texts of the status line (empty when hidden).
    QString StatusText() const;
    QString TestCenterText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TControl;

    void build();
    void buildElement(const nlohmann::json& element, int index, const QString& prefix);
    QString translate(const QString& text) const;
    void markChanged(TControl& control);
    TControl* find(const QString& name) const;
    void showObject(TControl& control, THVTID id);
    void showColor(TControl& control, int color);
    void pick(TControl& control);
    void resetPicker(TControl& control);
    void selectValue(TControl& control, const nlohmann::json& value);
    void updateStatus();
    void setTestCenterEnabled(bool enabled);
    void runSpecialConnect(const QString& what);
    void showScriptOutput(const QString& output);
    std::optional<nlohmann::json> editCell(const nlohmann::json& element, const nlohmann::json& value);

    TMode fMode;
    bool fIsLoading = false;
    bool fFirstLoad = true;
    nlohmann::json fFormData;
    nlohmann::json fFormDefaults;
    nlohmann::json fTranslations; // for the current language, object or null
    std::vector<std::unique_ptr<TControl>> fControls;
    QVBoxLayout* fLayout = nullptr;
    QWidget* fFormArea = nullptr;
    QWidget* fStatusLine = nullptr;
    QLabel* fStatusIcon = nullptr;
    QLabel* fStatusText = nullptr;
    QPushButton* fSearchButton = nullptr;
    QPointer<QLabel> fTestCenterLabel;
};

// Sets the generic form as the registry's page for modules without one.
void RegisterConfigForm();

// Opens an address that came from the server, only when it is an http or
// https address; raises otherwise.
bool OpenServerAddress(const QString& address);
// The "mailto:" link of the connect service's invitation mail, every value
// percent-encoded: the licensee's address, the connect address and one app
// link per visualisation configurator (name, id).
QString ConnectMailLink(const QString& licensee, const QString& url,
                        const std::vector<std::pair<QString, THVTID>>& configurators);
