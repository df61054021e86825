# Log-log plot of the time per call against n: sorvenat_update's computation
# (three kinds of start, with and without vectors) and the dense solver of
# the updated matrix, from sorvenat-update-bench --plot-data.
#   gnuplot -e "data='FILE'; out='PNG'" bench/update_performance.gp
set terminal pngcairo size 900,600 font ",11"
set output out
set logscale xy
set termoption noenhanced
set format y "1e%L"
set xlabel "n"
set ylabel "time per call (s)"
set key top left
set grid xtics ytics mxtics mytics
set title "U0 diag(lambda0) U0' + rho v v': the update against a dense symmetric eigensolver"
plot data using 1:2 with linespoints lw 2 pt 4 title "dense, with vectors", \
     data using 1:3 with linespoints lw 2 pt 5 title "update, with vectors (full rank)", \
     data using 1:5 with linespoints lw 2 pt 9 title "update, with vectors (low rank)", \
     data using 1:7 with linespoints lw 2 pt 11 title "update, with vectors (v in 5 columns' span)", \
     data using 1:4 with linespoints lw 2 pt 7 title "update, eigenvalues (full rank)"
