/*
 * Keeps a tree of components in which an owner deletes what it owns, and spreads the news when one
 * comes or goes. A component joins its owner's list in its constructor and leaves it in its
 * destructor, unless the owner detached it first. Removal registrations are held on both sides, so
 * whichever partner dies first takes itself out of the other's list.
 */
#include "Component.h"

#include <algorithm>

namespace {
void Erase(std::vector<TComponent*>& list, TComponent* component)
{
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}
} // namespace

TComponent::TComponent(TComponent* owner)
{
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Registered components learn of the removal first.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // Popped before the call, since the partner's Notification may change this list; the loop
        // reads the list afresh each time.
        freeNotifies_.pop_back();
        Erase(other->freeNotifies_, this);
        other->Notification(this, TOperation::opRemove);
    }
    // Owned components, the most recently created first; each leaves this
    // owner silently before it is destroyed.
    while (!components_.empty()) {
        TComponent* child = components_.back();
        components_.pop_back();
        // With no owner set, the child's destructor skips RemoveComponent and so does not call
        // back into this half-destroyed owner.
        child->owner_ = nullptr;
        delete child;
    }
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    component->owner_ = this;
    components_.push_back(component);
    // The new component is still in its base constructor, so it gets the base Notification, not an
    // override.
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    Notification(component, TOperation::opRemove);
    Erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
        freeNotifies_.push_back(component);
        component->freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    Erase(freeNotifies_, component);
    if (component) Erase(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
    // Copy: a notified component may change this list.
    auto owned = components_;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Notification(component, operation);
}

std::string TComponent::OwnerPath() const
{
    std::vector<const TComponent*> chain;
    // The walk starts at the owner, so the component's own name is left out.
    for (const TComponent* c = owner_; c; c = c->owner_) chain.push_back(c);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '.';
        path += (*it)->Name;
    }
    return path;
}
