// The text AMOS Professional's editor saves: the line decoder's rules and the
// loop over the lines in the editor's form, compiled here, apart from the
// listing's (AMOSHandler.cpp), so that each form's rules are compiled as
// they would be alone.
#include "AMOSHandler.h"

#include "FileUtils.h"
#include "LineCursors.h"
#include "LineRecords.h"
#include "ListingSinks.h"
#include "NumberText.h"
#include "ProgramLayout.h"

#include "AMOSHandlerRules.inc"
#include "AMOSHandlerLines.inc"

void TAMOSHandler::SetEditorRules(TCodeEntry& Entry, uint8_t Kind)
{
    SetFormRules<TTextForm::Editor>(Entry, static_cast<TCodeKind>(Kind));
}

#define LYSTREL_EDITOR_FORM(Sink) template void TAMOSHandler::DetokenizeAs<TTextForm::Editor>(Sink&);
LYSTREL_FOR_EACH_SINK(LYSTREL_EDITOR_FORM)
std::string_view TAMOSHandler::DecodeEditorLineAt(char* Line)
{
    return DecodeLineAt<TTextForm::Editor>(Line, Line);
}
