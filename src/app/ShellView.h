#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace zt {

class AppController;
class BrokerConnectionPort;
class LoadingOverlay;
class NetworkService;
class RootWindowKey;
class SectionsSelectorWidget;
class ThemeScope;
class UserAppearancePort;

// The main window's content until the application view takes its place: the workspace's theme
// and language, the loading overlay over the root page (registered as the root window), and,
// once the account is loaded, the section area. After its first frame it runs the start step it
// was given, then loads the account.
class ShellView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        AppController& controller;
        RootWindowKey& appKey;
        UserAppearancePort& appearance;
        NetworkService& network;
        BrokerConnectionPort& brokers;
        std::function<void()> afterFirstFrame;  // runs before the account load
    };

    explicit ShellView(Dependencies dependencies, QWidget* parent = nullptr);

    ThemeScope* scope() const { return scope_; }
    LoadingOverlay* overlay() const { return overlay_; }
    QWidget* rootPage() const { return root_; }
    // None until the account is loaded.
    SectionsSelectorWidget* sectionArea() const;
    bool isAccountLoaded() const { return loaded_; }

signals:
    void accountLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onFirstFrame();
    void showWorkspace();

    Dependencies deps_;
    ThemeScope* scope_;
    LoadingOverlay* overlay_;
    QWidget* root_;
    QPointer<SectionsSelectorWidget> sections_;
    bool firstFrameSeen_ = false;
    bool loaded_ = false;
};

}  // namespace zt
