# SPDX-License-Identifier: MIT
# The control's own menus and dialogs.
target_sources(tavlin_shell PRIVATE VistrelMenu.cpp RecordDialog.cpp SavePictureDialog.cpp AboutBox.cpp VistrelUi.cpp
    ModalDialog.h)
