/*
 * Checks who destroys whom among components and who hears about it. Each Probe writes its
 * destruction and the removals it is told of into one log shared by the test. The tests compare
 * that whole log, so a wrong order, a repeated notice or an unexpected one fails them.
 */
#include "Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what it is told and when it is destroyed.
class Probe : public TComponent {
public:
    // The log is kept by reference and written to during destruction, so each test declares it
    // before its probes.
    Probe(TComponent* owner, std::string name, std::vector<std::string>& log) : TComponent(owner), log_(log)
    {
        Name = std::move(name);
    }
    ~Probe() override { log_.push_back("destroy " + Name); }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base call comes first because it passes the notice on to owned components, whose
        // lines therefore precede this one's.
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove) log_.push_back(Name + " told " + component->Name + " goes");
    }

private:
    std::vector<std::string>& log_;
};

TEST(Component, OwnerDestroysItsComponentsNewestFirst)
{
    std::vector<std::string> log;
    auto* form = new Probe(nullptr, "Form1", log);
    new Probe(form, "A", log);
    new Probe(form, "B", log);
    EXPECT_EQ(form->Components().size(), 2u);
    delete form;
    // The owner's destructor body runs first, then its components go,
    // newest first, silently.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy Form1", "destroy B", "destroy A"}));
}

TEST(Component, DestroyingOneTellsItsRegistrantsTheOwnerAndTheOwnersComponents)
{
    std::vector<std::string> log;
    Probe form(nullptr, "Form1", log);
    auto* database = new Probe(&form, "Database1", log);
    auto* scripter = new Probe(&form, "SqlScripter1", log);
    Probe outsider(nullptr, "Outsider", log);
    database->FreeNotification(&outsider);
    database->FreeNotification(&outsider);  // twice changes nothing

    delete database;
    // (The owner passes the notification on to its components before it
    // logs its own.)
    EXPECT_EQ(log, (std::vector<std::string>{"destroy Database1", "Outsider told Database1 goes",
                                             "SqlScripter1 told Database1 goes", "Form1 told Database1 goes"}));
    // The destroyed component has also left its owner's list, so the form will not delete it
    // again.
    EXPECT_EQ(form.Components(), (std::vector<TComponent*>{scripter}));
}

TEST(Component, OwnerPathNamesTheOwnersOutermostFirst)
{
    std::vector<std::string> log;
    Probe form(nullptr, "Form1", log);
    auto* scripter = new Probe(&form, "SqlScripter1", log);
    // Its own empty name plays no part: the path holds owners only.
    auto* query = new Probe(scripter, "", log);
    EXPECT_EQ(query->OwnerPath(), "Form1.SqlScripter1");
    EXPECT_EQ(scripter->OwnerPath(), "Form1");
    EXPECT_EQ(form.OwnerPath(), "");
}

} // namespace
