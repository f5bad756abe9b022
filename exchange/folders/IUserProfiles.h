#pragma once

#include "UserProfile.h"

#include <QString>

// The signing persons of the own participants, as the workstation program's participants list gives them
// (AwpConfig answers from CDS_Users). A test answers in its place.
class IUserProfiles
{
public:
    virtual ~IUserProfiles() = default;

    // The profile of the own participant with this ID; false with Get_UserFromProfile's error.
    [[nodiscard]] virtual bool UserProfile(const QString& participantId, TUserProfile& profile, QString& error) = 0;

protected:
    IUserProfiles() = default;
    IUserProfiles(const IUserProfiles&) = default;
    IUserProfiles& operator=(const IUserProfiles&) = default;
};
