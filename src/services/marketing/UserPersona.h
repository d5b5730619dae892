#pragma once

#include <QStringList>
#include <functional>

namespace zt {

// The current user as marketing sees them: a list of tags.
class UserPersona {
public:
    static constexpr const char* planNone = "plan:none";  // a user who is not signed in

    const QStringList& tags() const { return tags_; }
    void setTags(QStringList tags) { tags_ = std::move(tags); }
    void removeTagWhen(const std::function<bool(const QString&)>& test) {
        tags_.removeIf([&](const QString& tag) { return test(tag); });
    }

private:
    QStringList tags_;
};

// Rewrites the persona from the user's state.
class PersonaAnalyzer {
public:
    PersonaAnalyzer() = delete;
    static void analyze(UserPersona& persona, bool signedIn);
};

}  // namespace zt
