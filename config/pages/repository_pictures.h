// The pictures of the action and state columns that the module control and
// skin control pages share.
#pragma once

#include <QIcon>

enum class TRepositoryPicture
{
    OpenPage,        // open the repository's web page
    ChangeBranch,    // choose another branch
    UpdateAvailable, // the repository has news
    UpToDate,        // checked, nothing new
    Error,           // the last call about this row failed
    Delete
};

QIcon RepositoryPicture(TRepositoryPicture picture);
