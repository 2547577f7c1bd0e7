// One run of the screen plug-in: everything that the tokens of a template
// read and change while one screen is generated. Each run starts from a
// fresh ScreenRun, made by Start, so no run sees what an earlier one left.
#pragma once

#include <cstdint>
#include <memory>

#include "common/datetime.h"
#include "common/stats.h"
#include "macros/drawing_settings.h"
#include "macros/list_kinds.h"
#include "macros/name_tables.h"
#include "platform/clock.h"
#include "screenfile/layout.h"

// The template name in the parameter text holds at most 129 characters.
inline constexpr int kTemplateNameSize = 130;

// The parameter text "%s UL=%d TC=%d", as read; the pages are not yet raised.
struct PageParameters {
    char templateName[kTemplateNameSize];
    int16_t userListPage;
    int16_t todayCallersPage;
};

// Three words separated by white space: the template name, then two words
// whose number starts at their fourth character (the first three are skipped
// whatever they are). A missing word counts as 0.
PageParameters ParseParameterText(const char* text);

// The page of each list. The lists set the pages they show, so that a page
// token or page link after a list shows the page actually shown.
struct PageCounters {
    int16_t userListPage = 1;
    int16_t todayCallersPage = 0;  // 0: the last page
    int16_t topCallersPage = 0;
    int16_t topDownloadPage = 0;
    int16_t topUploadPage = 0;
    int16_t topFilesPage = 0;
    int16_t topUploadFilesPage = 0;

    int16_t& Of(ListKind list);
};

struct ScreenRun {
    // The run's start: the pages of the parameter text (user list pages below
    // 1 as 1, today's callers pages below 1 as 0, the last page), everything
    // else at its start value. The name tables are filled separately.
    static ScreenRun Start(uint32_t hostHandle, const PageParameters& parameters);

    uint32_t hostHandle = 0;  // the host's handle of the instance that runs
    NameTables names{};
    DrawingSettings drawing;
    PageCounters pages;

    // DEFINEBAR asks for the next shape record; it is captured (all 260
    // bytes) and bar graphs take its shape from then on.
    bool captureShape = false;
    bool shapeDefined = false;
    std::unique_ptr<screenfile::RecordBuffer> savedShape;

    // The statistics files as this run has read them: each read once for the
    // screen, and again only when the file by that name has changed.
    StatsFileCache stats;

    // The clock, read once at the run's start: the date and time tokens and
    // the graphs' current month all show that moment.
    win::LocalTime now{};
    // The date and time formats, read once at the run's start.
    DateTimeSettings dateTime{};
};
