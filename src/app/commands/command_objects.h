#pragma once
// The 36 command objects. Each takes the current picture (and, where it needs them, its current
// layer and layer operations) first and does nothing when one is missing; the application's
// operations are skipped without the application object. The enable rules they share are
// named E1 to E13 in the source.
#include "app/commands/command.h"

namespace paint {

#define KV_COMMAND_CLASS(Class)                    \
    class Class : public Command {                 \
    public:                                        \
        std::string name() const override;        \
        void execute() override;                   \
        bool enabled() const override;             \
    };

KV_COMMAND_CLASS(NewCmd)
KV_COMMAND_CLASS(New2Cmd)
KV_COMMAND_CLASS(OpenCmd)
KV_COMMAND_CLASS(SaveCmd)
KV_COMMAND_CLASS(SaveAsCmd)
KV_COMMAND_CLASS(SaveWebAsCmd)
KV_COMMAND_CLASS(ExitCmd)
KV_COMMAND_CLASS(UndoCmd)
KV_COMMAND_CLASS(RedoCmd)
KV_COMMAND_CLASS(CopyClipboardCmd)
KV_COMMAND_CLASS(CopyClipboardWithAlphaCmd)
KV_COMMAND_CLASS(CutCmd)
KV_COMMAND_CLASS(EraseCmd)
KV_COMMAND_CLASS(PasteClipboardCmd)
KV_COMMAND_CLASS(PasteClipboardWithAlphaCmd)
KV_COMMAND_CLASS(FillCmd)
KV_COMMAND_CLASS(NewLayerCmd)
KV_COMMAND_CLASS(NewGroupCmd)
KV_COMMAND_CLASS(ClearLayerCmd)
KV_COMMAND_CLASS(DuplicateLayerCmd)
KV_COMMAND_CLASS(DuplicateFolderCmd)
KV_COMMAND_CLASS(DuplicateFolderVisibleOnlyCmd)
KV_COMMAND_CLASS(DeleteLayerCmd)
KV_COMMAND_CLASS(MergeDownLayerCmd)
KV_COMMAND_CLASS(DryLayerCmd)
KV_COMMAND_CLASS(ExtractLineCmd)
KV_COMMAND_CLASS(VReverseLayerCmd)
KV_COMMAND_CLASS(HReverseLayerCmd)
KV_COMMAND_CLASS(SelectAllCmd)
KV_COMMAND_CLASS(DeselectCmd)
KV_COMMAND_CLASS(SelectInverseCmd)
KV_COMMAND_CLASS(SelectModifyExpandCmd)
KV_COMMAND_CLASS(SelectModifyContractCmd)
KV_COMMAND_CLASS(SelectModifyExpand1pxCmd)
KV_COMMAND_CLASS(SelectModifyContract1pxCmd)
KV_COMMAND_CLASS(SelectShowCmd)

#undef KV_COMMAND_CLASS

}  // namespace paint
