// The platform's component base: a name, an owner that destroys it, the
// components it owns (destroyed newest first), and removal notifications.
//
// Ownership is by owner: a component created with an owner is deleted by
// that owner's destructor (or earlier by whoever deletes it, which takes it
// out of its owner). A component created without an owner belongs to its
// creator.
#pragma once

#include <string>
#include <vector>

enum class TOperation { opInsert, opRemove };

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Tells every component registered for this one's removal, destroys the
    // owned components newest first, then leaves the owner (which tells the
    // owner and its other components).
    virtual ~TComponent();

    std::string Name;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    bool Destroying() const { return destroying_; }

    // Asks for a removal notification when `component` is destroyed;
    // asking twice has no further effect.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The names of this component's owners, outermost first, joined by ".".
    std::string OwnerPath() const;

protected:
    // Told when a component this one registered for, or one owned by this
    // one's owner or by this one, is inserted or removed. The base drops the
    // registration and passes the notification on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);

    // Marks the component as being destroyed; derived destructors call it
    // first so that what they release in between already sees it.
    void BeginDestruction() { destroying_ = true; }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    // Both directions of the removal registrations.
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
};
