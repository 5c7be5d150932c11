#pragma once

#include "contentview.h"
#include "../support/fakeservices.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvane::Test {

inline std::filesystem::path fixture(const std::string &name)
{
    return std::filesystem::path(QUORVANE_FIXTURES) / name;
}

inline std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

template<typename T = QAbstractButton>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

// A window with its own fake desktop, shown offscreen.
struct Window
{
    FakeServices services;
    ContentView view { services };
    Window()
    {
        view.resize(1250, 800);
        view.show();
    }
    Workspace &workspace() { return view.workspace(); }
    // Makes the window the active one, as a user's click would: the keyboard goes to it.
    void activate()
    {
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
    }
    const MediaAsset &asset(const std::string &id)
    {
        for (const MediaAsset &a : workspace().fcpDoc().assets())
            if (a.id() == id)
                return a;
        throw std::runtime_error("no asset " + id);
    }
};

// The alert of that title, once it is on screen (alerts open on the next turn of the event loop).
inline QMessageBox *waitForAlert(ContentView &view, const QString &title)
{
    QMessageBox *box = nullptr;
    for (int i = 0; i < 100 && !(box = view.alert(title)); ++i)
        QTest::qWait(10);
    return box;
}

inline QAbstractButton *buttonTitled(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace Quorvane::Test
