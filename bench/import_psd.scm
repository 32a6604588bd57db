; Script-Fu of bench/import_vs_tools.sh: a 6000 x 4000 image of 20 layers,
; each a gradient over the whole canvas with a mask hiding a band, saved as
; PSD; and the load of a PSD file, timed by the script.
(define (vl-bench-make-psd path)
  (let* ((width 6000) (height 4000)
         (image (car (gimp-image-new width height RGB)))
         (i 0))
    (while (< i 20)
      (let* ((layer (car (gimp-layer-new image width height RGBA-IMAGE
                                         (string-append "Layer " (number->string i))
                                         (- 100 (* i 2)) LAYER-MODE-NORMAL-LEGACY)))
             (mask #f))
        (gimp-image-insert-layer image layer 0 -1)
        (gimp-context-set-foreground (list (modulo (* i 53) 256) (modulo (* i 97) 256) 200))
        (gimp-context-set-background (list 20 (modulo (* i 31) 256) (modulo (* i 71) 256)))
        (gimp-drawable-edit-gradient-fill layer GRADIENT-LINEAR 0 FALSE 1 0 TRUE
                                          0 0 width (+ height (* i 100)))
        (set! mask (car (gimp-layer-create-mask layer ADD-MASK-WHITE)))
        (gimp-layer-add-mask layer mask)
        (gimp-image-select-rectangle image CHANNEL-OP-REPLACE (* i 250) 0 400 height)
        (gimp-context-set-foreground '(0 0 0))
        (gimp-drawable-edit-fill mask FILL-FOREGROUND)
        (gimp-selection-none image))
      (set! i (+ i 1)))
    (file-psd-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) path path 1 0)
    (gimp-image-delete image)))

(define (vl-bench-load-psd path)
  (gimp-image-delete (car (file-psd-load RUN-NONINTERACTIVE path path))))
