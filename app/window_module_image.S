/* The window module's file as read-only data of the program. The build
   names the file in SETUP_WINDOW_MODULE_FILE. */
  .section .rodata.setup_window_module, "a"
  .balign 64
  .globl setup_window_module_start
  .type setup_window_module_start, @object
setup_window_module_start:
  .incbin SETUP_WINDOW_MODULE_FILE
  .globl setup_window_module_end
  .type setup_window_module_end, @object
setup_window_module_end:
  .byte 0
  .section .note.GNU-stack, "", @progbits
