// Variable profiles: built-in ones (read-only, names starting with "~") and
// user profiles.
#include "demoserver/demo_store.h"

#include <algorithm>
#include <cmath>

namespace demo {

// Looks the name up in m_profileIndex, which maps each name to its position in m_profiles, and
// returns the profile at that position, or null for an unknown name.
const VariableProfile* DemoStore::findProfile(const std::string& name) const
{
    auto it = m_profileIndex.find(name);
    return it == m_profileIndex.end() ? nullptr : &m_profiles[it->second];
}

void DemoStore::addBuiltinProfile(VariableProfile profile)
{
    // With readOnly set, editableProfile later refuses every change to this profile, so no user
    // call can alter or delete it.
    profile.readOnly = true;
    restoreProfile(std::move(profile));
}

// Inserts or replaces by name with no checks and no emitted message. Replacing keeps the profile's
// position, so the index needs no rebuild.
void DemoStore::restoreProfile(VariableProfile profile)
{
    auto it = m_profileIndex.find(profile.name);
    if (it != m_profileIndex.end()) {
        m_profiles[it->second] = std::move(profile);
    } else {
        // The new position is the size before push_back: with three profiles stored, the new one
        // is recorded at index 3.
        m_profileIndex[profile.name] = m_profiles.size();
        m_profiles.push_back(std::move(profile));
    }
    // Both flags and the revision move on insert and on replace alike.
    m_profilesValid = false;
    m_profilesChanged = true;
    ++m_revision;
}

// Every user edit passes through this gate. It fails for an unknown name or a read-only profile,
// and otherwise marks the profiles changed and bumps the revision before returning. The flags and
// revision therefore move on every successful call, even when the caller then finds nothing to
// change and returns early.
VariableProfile& DemoStore::editableProfile(const std::string& name)
{
    auto it = m_profileIndex.find(name);
    if (it == m_profileIndex.end())
        fail("Profile '" + name + "' does not exist");
    VariableProfile& p = m_profiles[it->second];
    if (p.readOnly)
        fail("Profile '" + name + "' is a built-in profile and cannot be changed");
    m_profilesValid = false;
    m_profilesChanged = true;
    ++m_revision;
    return p;
}

void DemoStore::createProfile(const std::string& name, int type)
{
    // The checks run in this order, so the first one that fails decides the message. An empty name
    // is rejected before name.front() is read.
    if (name.empty())
        fail("A profile needs a name");
    if (name.front() == '~')
        fail("Profile names starting with '~' are reserved for built-in profiles");
    if (type < vtBoolean || type > vtString)
        fail("Profile type " + std::to_string(type) +
             " is not allowed (0 to 3: Boolean, Integer, Float, String)");
    if (findProfile(name))
        fail("Profile '" + name + "' already exists");
    VariableProfile p;
    p.name = name;
    p.type = type;
    // restoreProfile stores the new profile, and only afterwards is the creation message emitted
    // with name and type.
    restoreProfile(std::move(p));
    emit(0, PM_CREATE, json::array({name, type}));
}

void DemoStore::deleteProfile(const std::string& name)
{
    // This call is made only for its checks. An unknown or read-only name fails here before
    // anything is erased, and it also marks the change and bumps the revision.
    editableProfile(name);
    // operator[] finds the existing entry here, because editableProfile has just proved that the
    // name is present.
    size_t index = m_profileIndex[name];
    m_profiles.erase(m_profiles.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing shifts every later profile down by one, so the whole index is rebuilt. Erasing
    // position 1 of four moves the old positions 2 and 3 to 1 and 2.
    m_profileIndex.clear();
    for (size_t i = 0; i < m_profiles.size(); ++i)
        m_profileIndex[m_profiles[i].name] = i;
    m_profilesValid = false;
    emit(0, PM_DELETE, json::array({name}));
}

void DemoStore::setProfileText(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    VariableProfile& p = editableProfile(name);
    if (p.prefix == prefix && p.suffix == suffix)
        return;
    p.prefix = prefix;
    p.suffix = suffix;
    emit(0, PM_CHANGETEXT, json::array({name, prefix, suffix}));
}

void DemoStore::setProfileValues(const std::string& name, double min, double max, double step)
{
    // Bad numbers fail before the name is looked up, so they fail even for an unknown profile. An
    // equal minimum and maximum and a step of zero are all accepted.
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step))
        fail("Profile values must be finite numbers");
    if (min > max)
        fail("The maximum of profile '" + name + "' must not be below its minimum");
    if (step < 0)
        fail("The step size of profile '" + name + "' must not be negative");
    VariableProfile& p = editableProfile(name);
    // A call with identical values emits nothing.
    if (p.minValue == min && p.maxValue == max && p.stepSize == step)
        return;
    p.minValue = min;
    p.maxValue = max;
    p.stepSize = step;
    emit(0, PM_CHANGEVALUES, json::array({name, min, max, step}));
}

void DemoStore::setProfileDigits(const std::string& name, int digits)
{
    // Accepts 0 through 10 inclusive.
    if (digits < 0 || digits > 10)
        fail("Digits must be between 0 and 10");
    VariableProfile& p = editableProfile(name);
    if (p.digits == digits)
        return;
    p.digits = digits;
    emit(0, PM_CHANGEDIGITS, json::array({name, digits}));
}

void DemoStore::setProfileIcon(const std::string& name, const std::string& icon)
{
    VariableProfile& p = editableProfile(name);
    if (p.icon == icon)
        return;
    p.icon = icon;
    emit(0, PM_CHANGEICON, json::array({name, icon}));
}

// An empty name and icon remove the association with that value; otherwise
// an association with exactly that value is changed, or a new one inserted
// in ascending order of value.
void DemoStore::setProfileAssociation(const std::string& name, double value, const std::string& text,
                                      const std::string& icon, int color)
{
    if (!std::isfinite(value))
        fail("An association value must be a finite number");
    // -1 is the only value allowed below zero, and the top is 0xFFFFFF, the largest 24-bit RGB
    // value.
    if (color < -1 || color > 0xFFFFFF)
        fail("Color " + std::to_string(color) + " is out of range (-1 for none, or 0xRRGGBB)");
    VariableProfile& p = editableProfile(name);
    auto& list = p.associations;
    // Values are matched by exact floating-point equality, so 0.1 and 0.10000001 are different
    // associations.
    auto same =
        std::find_if(list.begin(), list.end(), [&](const ValueAssociation& a) { return a.value == value; });
    // A removal for a value that has no association does nothing and emits nothing.
    if (text.empty() && icon.empty()) {
        if (same == list.end())
            return;
        list.erase(same);
        emit(0, PM_ASSOCIATIONREMOVED, json::array({name, value}));
        return;
    }
    // An association that is identical in text, icon and colour emits nothing.
    if (same != list.end()) {
        if (same->name == text && same->icon == icon && same->color == color)
            return;
        same->name = text;
        same->icon = icon;
        same->color = color;
        emit(0, PM_ASSOCIATIONCHANGED, json::array({name, value, text, icon, color}));
        return;
    }
    // Finds the first association whose value is greater. With values 1, 5 and 9 and a new 4, the
    // new entry goes before 5, giving 1, 4, 5, 9.
    auto pos =
        std::find_if(list.begin(), list.end(), [&](const ValueAssociation& a) { return a.value > value; });
    list.insert(pos, ValueAssociation{value, text, icon, color});
    emit(0, PM_ASSOCIATIONADDED, json::array({name, value, text, icon, color}));
}

} // namespace demo
